#pragma once
// The configuration that ships with the app: the portal gateway (address, API key, app id),
// analytics settings and feature switches, read from the app asset "Settings/AppSettings"
// with "Settings/AppSettings_fallback" as fallback when the singleton is created.
// Gateway answers which portal the app talks to and lets the developer override
// (DebugCredentials, which fills GatewayOverrideSource) replace the shipped values; it is
// evaluated on every read.
// The key and app id are secrets of the deployment: they are never logged.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Json.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

// The settings asset's document; keys are the member names. A missing text reads empty,
// a missing switch false.
struct AppSettingsModel {
  std::string Origin;
  std::string GatewayUrl;
  std::string GatewayUrl_Dev;
  std::string GatewayKey;
  std::string GatewayKey_Dev;
  std::string GatewayAppId;
  std::string GatewayAppId_Dev;
  std::string AnalyticsKey;
  std::string AnalyticsKey_Dev;
  std::string KafkaRestProxyUrl;
  std::string SpeechToTextUrl;
  std::string SpeechToTextKey;
  bool CanLoadLocalContent = false;
  bool UseSplashShadowMask = false;

  static const engine::json::MemberTable<AppSettingsModel>& JsonTable();
};

class AppSettings : public MonoSingleton<AppSettings> {
 public:
  static constexpr const char* MODEL_FILE_PATH = "Settings/AppSettings.json";
  static constexpr const char* FALLBACK_MODEL_FILE_PATH = "Settings/AppSettings_fallback.json";
  // Base address of the analytics REST proxy, without a trailing "/": the settings' value,
  // else the local proxy that scripts/run starts.
  static std::string KafkaRestProxyUrl();
  static constexpr const char* DefaultKafkaRestProxyUrl = "http://127.0.0.1:8082";
  static constexpr const char* AnalyticsEventsEndpointName = "events";
  static constexpr const char* AnalyticsHeatpointsEndpointName = "heatpoints";
  static constexpr const char* AnalyticsAuditEndpointName = "analyticsAudit";
  static constexpr bool LoginEnabled = true;

  // Editor-only switch; the app does not read it.
  bool _useDevGatewayInEditor = false;

  static std::string AnalyticsKey();
  // The speech-to-text service of the voice assistant: its base address without a
  // trailing "/" (default the local stand-in that scripts/run starts) and its bearer key
  // (a secret: never logged).
  static std::string SpeechToTextUrl();
  static std::string SpeechToTextKey();
  static constexpr const char* DefaultSpeechToTextUrl = "http://127.0.0.1:8083";
  static bool UseSplashShadowMask();
  static bool CanLoadLocalContent();

  struct Gateway {
    static std::string Url();
    static std::string Key();
    static std::string AppId();
  };

  // A developer gateway override in force: its address, and its key and app id, which
  // stand for the shipped development ones when empty.
  struct GatewayOverride {
    std::string Url;
    std::string Key;
    std::string AppId;
  };
  using GatewayOverrideSource = std::function<std::optional<GatewayOverride>()>;
  // The developer tools own the override and fill this in; without a source there is none.
  static void SetGatewayOverrideSource(GatewayOverrideSource source);

  // The model in use: the settings asset's, else the fallback's; none when neither could
  // be read.
  std::shared_ptr<AppSettingsModel> CurrentModel() const { return _currentModel; }

  std::shared_ptr<AppSettingsModel> _settingsModel;
  std::shared_ptr<AppSettingsModel> _fallbackSettingsModel;
  std::shared_ptr<AppSettingsModel> _currentModel;

 protected:
  void InitializeInstance() override;

 private:
  static std::shared_ptr<AppSettingsModel> LoadModel(const std::string& path);
  static const AppSettingsModel& Model();
};

}  // namespace Varnok
