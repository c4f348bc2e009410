#pragma once
// The user's choices, "userSettings.json". Setting a property saves the file (the bool
// properties only when the value changes; RotationSensivity every time, clamped to 1..4).
// The file also carries "VAEnabled", read and written like its property: the later of the
// two keys wins. Reading a file never writes it; a sensitivity read is clamped like a set one.
#include "foundation/Settings/Settings.h"

namespace Varnok {

class UserSettings : public Settings<UserSettings> {
 public:
  static constexpr const char* FileName = "userSettings.json";

  bool BgmMuted() const { return _bgmMuted; }
  void SetBgmMuted(bool value);
  bool GyroEnabled() const { return _gyroEnabled; }
  void SetGyroEnabled(bool value);
  float RotationSensivity() const { return _rotationSensivity; }
  void SetRotationSensivity(float value);
  bool VAEnabled() const { return _VAenabled; }
  void SetVAEnabled(bool value);

  static const engine::json::MemberTable<UserSettings>& JsonTable();

 private:
  static float ClampSensivity(float value);
  void SaveSelf() const;
  bool _bgmMuted = false;
  bool _gyroEnabled = true;
  float _rotationSensivity = 2.0f;
  bool _VAenabled = false;
};

}  // namespace Varnok
