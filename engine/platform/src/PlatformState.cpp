/*
 * Clears process-wide platform state in one call, leaving the work to each service's own Reset
 * where one is used. The state sits in statics that outlive the objects using it, so a new service
 * with such state needs its own line here.
 */
#include "engine/platform/PlatformState.h"

#include "engine/platform/Analytics.h"
#include "engine/platform/Android.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Controllers.h"
#include "engine/platform/Desktop.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/DynamicLinks.h"
#include "engine/platform/Input.h"
#include "engine/platform/MediaScanner.h"
#include "engine/platform/ScriptPlayer.h"
#include "engine/platform/Sensors.h"
#include "engine/platform/XR.h"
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
  // This drops the slot's reference; events not yet fired go with the player unless someone else
  // still holds it.
  ScriptPlayer::SetCurrent(nullptr);
  Sensors::Reset();
  Browser::Reset();
  xr::Reset();
  xr::ControllerActions::Reset();
  DynamicLinks::Reset();
  CommandLine::Reset();
  android::MediaScannerConnection::Reset();
}

}  // namespace engine::platform
