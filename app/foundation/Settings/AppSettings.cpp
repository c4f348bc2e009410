#include "foundation/Settings/AppSettings.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Platform.h"

namespace Varnok {

const engine::json::MemberTable<AppSettingsModel>& AppSettingsModel::JsonTable() {
  using M = AppSettingsModel;
  static const auto t = engine::json::MemberTable<M>()
                            .Field("Origin", &M::Origin)
                            .Field("GatewayUrl", &M::GatewayUrl)
                            .Field("GatewayUrl_Dev", &M::GatewayUrl_Dev)
                            .Field("GatewayKey", &M::GatewayKey)
                            .Field("GatewayKey_Dev", &M::GatewayKey_Dev)
                            .Field("GatewayAppId", &M::GatewayAppId)
                            .Field("GatewayAppId_Dev", &M::GatewayAppId_Dev)
                            .Field("AnalyticsKey", &M::AnalyticsKey)
                            .Field("AnalyticsKey_Dev", &M::AnalyticsKey_Dev)
                            .Field("KafkaRestProxyUrl", &M::KafkaRestProxyUrl)
                            .Field("SpeechToTextUrl", &M::SpeechToTextUrl)
                            .Field("SpeechToTextKey", &M::SpeechToTextKey)
                            .Field("CanLoadLocalContent", &M::CanLoadLocalContent)
                            .Field("UseSplashShadowMask", &M::UseSplashShadowMask);
  return t;
}

std::shared_ptr<AppSettingsModel> AppSettings::LoadModel(const std::string& path) {
  try {
    auto text = engine::Resources::LoadText(engine::paths::WithoutExtension(path));
    if (!text) return nullptr;
    auto model = std::make_shared<AppSettingsModel>();
    engine::json::FromText(*text, *model);
    return model;
  } catch (const std::exception&) {
    return nullptr;  // an unreadable asset leaves its model empty, unreported
  }
}

void AppSettings::InitializeInstance() {
  _settingsModel = LoadModel(MODEL_FILE_PATH);
  _fallbackSettingsModel = LoadModel(FALLBACK_MODEL_FILE_PATH);
  _currentModel = _settingsModel ? _settingsModel : _fallbackSettingsModel;
  // "loaded" with nothing read would hide a missing or empty assets folder.
  if (_currentModel)
    engine::Log::Debug("AppSettings loaded");
  else
    engine::Log::Warning(std::string("AppSettings: neither ") + MODEL_FILE_PATH + " nor " + FALLBACK_MODEL_FILE_PATH +
                         " could be read from the assets folder \"" + engine::platform::AssetsPath() +
                         "\"; the gateway settings are empty");
}

const AppSettingsModel& AppSettings::Model() {
  static const AppSettingsModel none;
  auto current = Instance()->_currentModel;
  return current ? *current : none;
}

std::string AppSettings::KafkaRestProxyUrl() {
  std::string url = Model().KafkaRestProxyUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url.empty() ? DefaultKafkaRestProxyUrl : url;
}

std::string AppSettings::AnalyticsKey() { return Model().AnalyticsKey; }

std::string AppSettings::SpeechToTextUrl() {
  std::string url = Model().SpeechToTextUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url.empty() ? DefaultSpeechToTextUrl : url;
}

std::string AppSettings::SpeechToTextKey() { return Model().SpeechToTextKey; }
bool AppSettings::UseSplashShadowMask() { return Model().UseSplashShadowMask; }
bool AppSettings::CanLoadLocalContent() { return Model().CanLoadLocalContent; }

namespace {
AppSettings::GatewayOverrideSource& OverrideSource() {
  static AppSettings::GatewayOverrideSource source;
  return source;
}
std::optional<AppSettings::GatewayOverride> Override() {
  return OverrideSource() ? OverrideSource()() : std::nullopt;
}
}  // namespace

void AppSettings::SetGatewayOverrideSource(GatewayOverrideSource source) { OverrideSource() = std::move(source); }

std::string AppSettings::Gateway::Url() {
  auto o = Override();
  return o ? o->Url : Model().GatewayUrl;
}

std::string AppSettings::Gateway::Key() {
  auto o = Override();
  if (!o) return Model().GatewayKey;
  return o->Key.empty() ? Model().GatewayKey_Dev : o->Key;
}

std::string AppSettings::Gateway::AppId() {
  auto o = Override();
  if (!o) return Model().GatewayAppId;
  return o->AppId.empty() ? Model().GatewayAppId_Dev : o->AppId;
}

}  // namespace Varnok
