/*
 * Resets the networking, viewer and analytics state, then the statics of four UI classes; for
 * ScreenShotManager that drops the saved-file listener. ResetUiState is not called from here.
 */
#include "ui/UiShellState.h"

#include "Networking/SessionsState.h"
#include "analytics/AnalyticsState.h"
#include "ui/menus/BurgerMenuController.h"
#include "ui/menus/RadialMenuButtons.h"
#include "ui/tutorial/AudioDownloader.h"
#include "ui/widgets/ScreenShotManager.h"
#include "viewer/ViewerState.h"

namespace Varnok {

void ResetUiShellState() {
  ResetNetworkingSessionsState();
  ResetViewerState();
  ResetAnalyticsState();
  ScreenShotManager::Reset();
  AudioDownloader::Reset();
  BurgerMenuController::Reset();
  PresenterRadialButton::Reset();
}

}  // namespace Varnok
