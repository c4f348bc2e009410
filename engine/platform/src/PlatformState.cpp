#include "engine/platform/PlatformState.h"

#include "engine/platform/Android.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/DynamicLinks.h"
#include "engine/platform/Input.h"
#include "engine/platform/ScriptPlayer.h"
#include "engine/platform/Sensors.h"

namespace engine::platform {

void ResetState() {
  Input::Reset();
  android::PermissionService::Reset();
  DeviceInfo::Reset();
  EngineAnalytics::SetEnabled(false);
  ScriptPlayer::SetCurrent(nullptr);
  Sensors::Reset();
  DynamicLinks::Reset();
}

}  // namespace engine::platform
