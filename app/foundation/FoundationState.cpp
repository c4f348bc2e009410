#include "foundation/android/PlayServicesChecker.h"
#include "foundation/FoundationState.h"

#include "foundation/Directories.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/Utils/LogConfigurer.h"
#include "foundation/Utils/Utilities.h"
#include "foundation/android/PermissionRequester.h"
#include "foundation/singletons/Coroutiner.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "foundation/startup/VrUtils.h"

namespace Varnok {

void ResetFoundationState() {
  Directories::Reset();
  AppSettings::SetGatewayOverrideSource(nullptr);
  SettingsManager::Reset();
  LogConfigurer::Reset();
  InterfaceTable::Reset();
  PermissionRequester::Reset();
  Coroutiner::Reset();
  Temp::Reset();
  CBDVRController::Reset();
  VrUtils::Reset();
  PlayServicesChecker::Reset();
}

}  // namespace Varnok
