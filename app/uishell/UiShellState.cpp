/*
 * Puts the static state of the shell and of the libraries it calls back to its start in one call,
 * chaining their own resets and then each class's Reset.
 */
#include "uishell/UiShellState.h"

#include "Networking/SessionsState.h"
#include "analytics/AnalyticsState.h"
#include "uishell/menus/BurgerMenuController.h"
#include "uishell/menus/RadialMenuButtons.h"
#include "uishell/tutorial/AudioDownloader.h"
#include "uishell/widgets/ScreenShotManager.h"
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
