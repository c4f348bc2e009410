#pragma once
// The radial menu of the headset editions, as far as the phone edition's pointers and hand
// poses reach it: whether it is open, and the manual open and close that hand poses ask
// for. The phone edition builds no menu ring, so nothing else opens it. Main thread only.
#include "engine/Object.h"

namespace Varnok {

class RadialMenuController {
 public:
  static inline bool MenuActive = false;
  static void Reset() { MenuActive = false; }
};

class CustomRadialMenuInputManager : public engine::Component {
 public:
  void ManualShowRadialMenu() { RadialMenuController::MenuActive = true; }
  void ManualHideRadialMenu() { RadialMenuController::MenuActive = false; }
};

}  // namespace Varnok
