#pragma once
// The older shared-storage settings: a control mode kept in
// "sdcard/varnok/Settings/SharedSettings.json", a path relative to the process's working
// folder. Dormant: nothing in this build derives from SharedSettingsManager.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Json.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

enum class NonVRControlMode { GyroAndTouch = 0, Joysticks = 1 };

struct SharedSettings {
  NonVRControlMode ControlMode = NonVRControlMode::GyroAndTouch;
  static const engine::json::MemberTable<SharedSettings>& JsonTable();
};

class SettingsSerializer {
 public:
  virtual ~SettingsSerializer() = default;
  std::string sharedSettingsJsonPath = "sdcard/varnok/Settings/SharedSettings.json";
  SharedSettings sharedSettings;
  engine::Delegate<void(const SharedSettings&)> E_OnSharedSettingsLoaded;

  // Reads the file (a parse failure is not caught here), or writes a new one with the
  // default mode when there is none; then raises E_OnSharedSettingsLoaded.
  void LoadSettings();
  void SaveSettings();

 protected:
  virtual void LoadSpecificSettings() {}
  virtual void SaveSpecificSettings() {}

 private:
  void Write();
};

template <class T>
class SharedSettingsManager : public MonoSingleton<T> {
 public:
  std::unique_ptr<SettingsSerializer> settingsSerializer;
  SharedSettings sharedSettings;
  engine::Delegate<void(NonVRControlMode)> E_OnControlModeChanged;

  NonVRControlMode controlMode() const { return _controlMode; }
  void SetControlMode(NonVRControlMode mode) {
    _controlMode = mode;
    sharedSettings.ControlMode = mode;
    if (settingsSerializer) settingsSerializer->sharedSettings.ControlMode = mode;
    E_OnControlModeChanged(mode);
  }
  void ChangeControlMode() {
    SetControlMode(_controlMode == NonVRControlMode::GyroAndTouch ? NonVRControlMode::Joysticks
                                                                  : NonVRControlMode::GyroAndTouch);
  }

  void OnEnable() override {
    if (settingsSerializer) return;
    settingsSerializer = std::make_unique<SettingsSerializer>();
    settingsSerializer->E_OnSharedSettingsLoaded += [this](const SharedSettings& s) {
      sharedSettings = s;
      SetControlMode(s.ControlMode);
    };
    settingsSerializer->LoadSettings();
    E_OnControlModeChanged += [this](NonVRControlMode) { settingsSerializer->SaveSettings(); };
  }

 private:
  NonVRControlMode _controlMode = NonVRControlMode::GyroAndTouch;
};

}  // namespace Varnok

VIEWER_JSON_ENUM(Varnok::NonVRControlMode, {{Varnok::NonVRControlMode::GyroAndTouch, "GyroAndTouch"},
                                            {Varnok::NonVRControlMode::Joysticks, "Joysticks"}})
