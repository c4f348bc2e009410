#pragma once
// Hand poses of the hand-tracking editions, mapped to menus: an open palm opens the radial
// menu while held, a thumb up opens the HUD and a thumb down hides it. The pose detectors
// of the scene call these. Main thread only.
#include <memory>

#include "engine/Object.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/RadialMenu.h"

namespace Varnok {

class HandInputManager : public engine::Component {
 public:
  bool IsUsingHands = false;
  bool openState = false;
  std::shared_ptr<CustomRadialMenuInputManager> _customRadialMenuInputManager;
  std::shared_ptr<HUDController> _hudController;

  void OpenPalmPoseEnter() {
    openState = true;
    if (engine::IsAlive(_customRadialMenuInputManager)) _customRadialMenuInputManager->ManualShowRadialMenu();
  }
  void OpenPalmPoseExit() {
    openState = false;
    if (engine::IsAlive(_customRadialMenuInputManager)) _customRadialMenuInputManager->ManualHideRadialMenu();
  }
  void ThumbUpPoseEnter() {
    if (engine::IsAlive(_hudController)) _hudController->ShowHUD();
  }
  void ThumbDownPoseEnter() {
    if (engine::IsAlive(_hudController)) _hudController->HideHUD();
  }
  void ThumbUpPoseExit() {}
  void ThumbDownPoseExit() {}
};

}  // namespace Varnok
