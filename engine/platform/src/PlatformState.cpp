#include "engine/platform/PlatformState.h"

#include "engine/platform/Analytics.h"
#include "engine/platform/Android.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/DynamicLinks.h"
#include "engine/platform/Input.h"
#include "engine/platform/ScriptPlayer.h"
#include "engine/platform/Sensors.h"
#include "engine/platform/TouchScreenKeyboard.h"

namespace engine::platform {

void ResetState() {
  Input::Reset();
  android::PermissionService::Reset();
  DeviceInfo::Reset();
  EngineAnalytics::SetEnabled(false);
  PlatformAnalytics::Reset();
  EngineCustomEvents::Reset();
  TouchScreenKeyboard::Reset();
  ScriptPlayer::SetCurrent(nullptr);
  Sensors::Reset();
  DynamicLinks::Reset();
}

}  // namespace engine::platform
