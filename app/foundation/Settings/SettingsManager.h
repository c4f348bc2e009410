#pragma once
// Owner of the current user and developer settings. Each document is loaded at most once
// per process (unless replaced) and shared by both scenes; the developer settings are
// applied to the XR and quality settings as they load and after every reset. The file
// paths follow the persistent data folder. Main thread only.
#include "engine/Seam.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Settings/DevSettings.h"
#include "foundation/Settings/UserSettings.h"

namespace Varnok {

class SettingsManager {
 public:
  static std::string DefaultUserSettingsPath();  // "userSettings.json"
  static std::string DefaultDevSettingsPath();   // "devSettings.json"
  static std::string DefaultDevGateway();        // "gateway.txt"

  // Loads the document when none is current. Setting replaces it without saving or applying.
  static std::shared_ptr<UserSettings> CurrentUserSettings();
  static void SetCurrentUserSettings(std::shared_ptr<UserSettings> settings);
  static std::shared_ptr<DevSettings> CurrentDevSettings();
  static void SetCurrentDevSettings(std::shared_ptr<DevSettings> settings);

  // Developer settings, then user settings, each only when none is current.
  static void LoadSettings();
  static void LoadUserSettings();
  static void LoadDevSettings();
  static void ApplyDevSettings();
  static void ResetDevSettingsToDefault();

  // The XR layer's current eye-texture resolution scale.
  static float GetDefaultRenderScale();
  static float GetDefaultHUDRenderScale();
  static float GetRequestedOculusDisplayFrequency(int32_t maxFps);

  // Forgets the current documents and the device defaults (tests).
  static void Forget();

  // What applying the developer settings needs from above: whether the HUD is open (the HUD
  // fills it in) and the pano load-time notices (the developer tools fill it in). Without
  // them the HUD counts as closed and the notices stay off.
  static void SetHUDOpenSource(std::function<bool()> source);
  static void SetLoadTimeNotices(std::function<void()> enable);
  // Forget() plus both sources.
  static void Reset();

 private:
  static const DevSettings& DefaultDevSettings();
  static inline std::shared_ptr<UserSettings> _currentUserSettings;
  static inline std::shared_ptr<DevSettings> _currentDevSettings;
  static inline std::shared_ptr<DevSettings> _defaultDevSettings;
  static inline engine::Seam<bool()> _hudOpen{"SettingsManager::_hudOpen"};
  static inline engine::Seam<void()> _enableLoadTimeNotices{"SettingsManager::_enableLoadTimeNotices"};
};

// CPU and GPU performance levels; both requests do nothing in this build.
struct PowerManager {
  static void RequestCpuLevel(int32_t) {}
  static void RequestGpuLevel(int32_t) {}
};

}  // namespace Varnok
