/*
 * Puts process-wide start-up state back to its initial values: the resets of the lower libraries
 * run first, then the global initializer's, then the splash controllers' flags. Those flags are
 * static, so they outlive any controller object.
 */
#include "startup/StartupState.h"

#include "DevMode/DevModeState.h"
#include "analytics/AnalyticsState.h"
#include "content/ContentState.h"
#include "startup/GlobalInitializer.h"
#include "startup/GvrSplashFlowController.h"
#include "startup/RftSplashFlowController.h"
#include "startup/SplashFlowController.h"
#include "input/InputState.h"

namespace Varnok {

void ResetStartupState() {
  ResetContentState();
  ResetAnalyticsState();
  ResetDevModeState();
  ResetInputState();
  GlobalInitializer::Reset();
  SplashFlowController::geoAcquired = false;
  SplashFlowController::GotPermissions = false;
  GvrSplashFlowController::geoAcquired = false;
  GvrSplashFlowController::GotPermissions = false;
  RftSplashFlowController::geoAcquired = false;
}

}  // namespace Varnok
