#include "foundation/Settings/UserSettings.h"

#include <algorithm>

#include "foundation/Settings/SettingsManager.h"

namespace Varnok {

const engine::json::MemberTable<UserSettings>& UserSettings::JsonTable() {
  using U = UserSettings;
  static const auto t = engine::json::MemberTable<U>()
                            .Field("_bgmMuted", &U::_bgmMuted)
                            .Field("_gyroEnabled", &U::_gyroEnabled)
                            .Field("_rotationSensivity", &U::_rotationSensivity)
                            .Field("_VAenabled", &U::_VAenabled)
                            .Property("VAEnabled", &U::VAEnabled, &U::SetVAEnabled);
  return t;
}

void UserSettings::SaveSelf() const { Save(*this, SettingsManager::DefaultUserSettingsPath()); }

void UserSettings::SetBgmMuted(bool value) {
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
  _rotationSensivity = std::clamp(value, 1.0f, 4.0f);
  SaveSelf();
}

void UserSettings::SetVAEnabled(bool value) {
  if (_VAenabled == value) return;
  _VAenabled = value;
  SaveSelf();
}

}  // namespace Varnok
