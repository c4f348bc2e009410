#pragma once
// Virtual buttons on a key: a single press, a double press and a long press told apart.
// ProcessButtonState() runs once per frame (the input manager calls it for its back button
// after its input events). A release after a press held longer than holdTreshold is a long
// press. A short release starts the double-press wait on the shared routine host: a second
// short release within doublePressTreshold of the first is a double press (in the frame of
// that release); when the window closes without one, the single press is handled, so a
// single press acts doublePressTreshold after its release. With supportDoubleOnly only
// double presses count. Times are the engine's scaled game time, seconds. Main thread only.
//
// BackButtonController (Escape, the back key) maps the presses to static actions that their
// owners fill: single closes the floor plan while it is open, else toggles the HUD; double
// runs the back action; long does nothing. An action nobody has set is skipped.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "engine/Seam.h"
#include "engine/platform/Input.h"

namespace Varnok::InputManagement {

class VirtualButtonController : public std::enable_shared_from_this<VirtualButtonController> {
 public:
  virtual ~VirtualButtonController() = default;

  engine::KeyCode keyboardKey = engine::KeyCode::None;
  float downPressTime = 0;
  float lastSinglePressReleaseTime = 0;
  float doublePressTreshold = 0.6f;
  float holdTreshold = 0.35f;
  float holdTime = 0;
  bool doublePressCheck = false;
  bool supportDoubleOnly = false;

  bool ButtonDown() const { return engine::Input::GetKeyDown(keyboardKey); }
  bool ButtonUp() const { return engine::Input::GetKeyUp(keyboardKey); }
  bool ButtonHeld() const { return engine::Input::GetKey(keyboardKey); }

  void ProcessButtonState();
  // Starts a double-press wait directly.
  void ProcessPress();

  virtual void HandleSinglePress() = 0;
  virtual void HandleDoublePress() = 0;
  virtual void HandleLongPress() = 0;

 protected:
  void ProcessButtonDown();
  void ProcessButtonUp();
  static float Now();

 private:
  static engine::Routine DoublePressWait(std::shared_ptr<VirtualButtonController> self);
};

class BackButtonController : public VirtualButtonController {
 public:
  BackButtonController() { keyboardKey = engine::KeyCode::Escape; }

  static inline bool OpenedFloorplan = false;
  static inline engine::Delegate<void()> CloseFloorplanAction;
  static inline engine::Delegate<void()> ToggleHUDAction;
  // The content manager's back action (a double press).
  static inline engine::Seam<void()> BackAction{"BackButtonController::BackAction"};

  void ManualPress(bool isDouble) {
    if (isDouble)
      HandleDoublePress();
    else
      HandleSinglePress();
  }
  void HandleSinglePress() override;
  void HandleDoublePress() override;
  void HandleLongPress() override;

  static void ResetStatics();
};

// Two more buttons of the same kind that nothing creates; their presses do nothing.
class FloorplanButtonController : public VirtualButtonController {
 public:
  static inline engine::Delegate<void()> ToggleFloorplanAction;
  void HandleSinglePress() override {}
  void HandleDoublePress() override {}
  void HandleLongPress() override {}
};

class MarkButtonController : public VirtualButtonController {
 public:
  static inline engine::Delegate<void()> LeaveMarkAction;
  void HandleSinglePress() override {}
  void HandleDoublePress() override {}
  void HandleLongPress() override {}
};

}  // namespace Varnok::InputManagement
