#include "engine/platform/PlatformState.h"

#include "engine/platform/Android.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Input.h"
#include "engine/platform/ScriptPlayer.h"
#include "engine/platform/Sensors.h"
#include "engine/platform/XR.h"

namespace engine::platform {

void ResetState() {
  Input::Reset();
  android::PermissionService::Reset();
  DeviceInfo::Reset();
  EngineAnalytics::SetEnabled(false);
  ScriptPlayer::SetCurrent(nullptr);
  Sensors::Reset();
  xr::Reset();
}

}  // namespace engine::platform
