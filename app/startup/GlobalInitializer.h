#pragma once
// The app's entry component, in the splash scene beside the splash flow.
//
// On creation: target frame rate 60 (every entry component); the first one also switches
// the engine's analytics by the user's consent, keeps stack traces for errors only, and
// starts the start-up routine. The routine waits, frame by frame and without time-out,
// for SplashFlowController::GotPermissions, then runs in one frame and in this order: the
// installation check, offline packages, the settings, the built-in brand user, the
// deep-link user hook, the branding download hook, the deep-link set-up, the target frame
// rate, the connectivity probe; then it waits one frame and ends. A step that fails is
// logged and the next step still runs, so that a fault early on cannot keep the splash
// flow (which waits for the deep-link set-up) waiting for ever.
//
// The identifiers (installation, data folder, process session, device) are created on
// first read and cached for the process; the installation and data-folder GUIDs live in
// the files "checksum" and "instanceId" of the persistent data folder, and a folder that
// cannot be written makes their first creation throw. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Varnok {

class GlobalInitializer : public engine::Component {
 public:
  int32_t m_targetFrameRate = 60;
  bool m_stubDeepLink = false;
  std::string m_deepLink = "?originalLinkType=CBD&galleryId=5c3f0b1e9a7d2e0001a4f6b2";
  int32_t _debugLinkIndex = -1;
  std::vector<std::string> m_debugLinks;

  static inline bool Initialized = false;
  static inline float LastUnpauseTime = 0;
  static constexpr const char* CHECKSUM_PREFS_KEY = "InstallationChecksum";
  static constexpr const char* RESOURCE_BRAND_USERINFO_PATH = "Settings/brandUserInfo";

  static std::string Checksum();
  static std::string AppInstanceId();
  static std::string AppSessionId();
  static std::string DeviceGuid();

  void SetupStubDeepLink() {}

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Lends the identifiers to the analytics records (the app does this at start).
  static void ConnectAnalytics();
  // DeepLink::E_Set's hook (start-up subscribes it): the link's owner becomes the user.
  static void OnDeepLinkSet();
  // Forgets the identifiers and the one-time work (tests).
  static void Reset();

 private:
  engine::Routine StartUp();
  static void InstallationCheck();
  static void LoadBrandUserInfo();
  static void SwitchEngineAnalytics(bool on);
  // A new installation GUID, kept in `cache` (when given), the preferences and the
  // "checksum" file.
  static void NewChecksum(std::string* cache);

  static inline std::string _checksum;
  static inline std::string _appInstanceId;
  static inline std::string _appSessionId;
  static inline std::optional<std::string> _deviceGuid;
};

}  // namespace Varnok
