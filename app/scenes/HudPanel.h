#pragma once
// The HUD over the lower part of the screen: its tabs (tour browser, add a tour, settings,
// the VR question), the bar's buttons and the menu listing the tabs, the spinner, and the
// controller with the cursors it drives.
#include <memory>

#include "input/camera/CameraRig.h"
#include "scenes/SceneParts.h"
#include "scenes/SessionControls.h"
#include "scenes/TourBrowser.h"
#include "ui/cursors/PointerScene.h"

namespace Varnok {
class HUDController;
}

namespace scenes {
struct HudScene {
  std::shared_ptr<Object> hudCanvas;
  TourBrowser tours;
  std::shared_ptr<ui::Button> addTour, popButton;
  SessionControls session;
  Varnok::PointerScene pointers;
  std::shared_ptr<Varnok::HUDController> hudController;
};
HudScene BuildHud(const Varnok::CameraRig& cameraRig);
}  // namespace scenes
