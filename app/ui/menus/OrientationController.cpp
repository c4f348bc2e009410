/*
 * Passes fixed orientation requests to the engine's screen; neither method keeps any state of its
 * own.
 */
#include "ui/menus/OrientationController.h"

#include "engine/Screen.h"

namespace Varnok {

void OrientationController::SetPortrait() { engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait); }

void OrientationController::SetLandscape() { engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft); }

}  // namespace Varnok
