/*
 * Carries the user's choices between memory and their file. A setter changes its field first and
 * then has SaveSelf write the whole object, so the file follows memory. The JSON table and the
 * sensitivity setter share one clamp, which keeps the same range on both routes.
 */
#include "foundation/Settings/UserSettings.h"

#include <algorithm>

namespace Varnok {

const engine::json::MemberTable<UserSettings>& UserSettings::JsonTable() {
  using U = UserSettings;
  // Reading applies the setters' rules but never saves: a document that fails later on
  // must leave the file as it was.
  static const auto t =
      engine::json::MemberTable<U>()
          .Field("_bgmMuted", &U::_bgmMuted)
          .Field("_gyroEnabled", &U::_gyroEnabled)
          .Property("_rotationSensivity", &U::RotationSensivity,
                    [](U& u, float v) { u._rotationSensivity = ClampSensivity(v); })
          .Field("_VAenabled", &U::_VAenabled)
          .Property("VAEnabled", &U::VAEnabled, [](U& u, bool v) { u._VAenabled = v; });
  return t;
}

// Values outside the range move to the nearer end: 0.5 becomes 1, 9 becomes 4, and 2.5 stays.
float UserSettings::ClampSensivity(float value) { return std::clamp(value, 1.0f, 4.0f); }

void UserSettings::SaveSelf() const { Save(*this, InDataFolder(FileName)); }

void UserSettings::SetBgmMuted(bool value) {
  // An unchanged value returns here, so repeating a choice costs no file write.
  if (_bgmMuted == value) return;
  _bgmMuted = value;
  SaveSelf();
}

void UserSettings::SetGyroEnabled(bool value) {
  if (_gyroEnabled == value) return;
  _gyroEnabled = value;
  SaveSelf();
}

void UserSettings::SetRotationSensivity(float value) {
  _rotationSensivity = ClampSensivity(value);
  SaveSelf();
}

void UserSettings::SetVAEnabled(bool value) {
  if (_VAenabled == value) return;
  _VAenabled = value;
  SaveSelf();
}

}  // namespace Varnok
