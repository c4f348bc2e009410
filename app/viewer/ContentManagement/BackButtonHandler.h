#pragma once
// The older back-key component, beside the input manager's back button: a short press
// (released within noHoldTreshold) closes the floor plan and opens the HUD, or, with the HUD
// open, goes back to the landing content; handled presses alternate with ignored ones, and
// on the Cardboard edition a handled press within doublePressTreshold of the last one quits.
// On the HTC Vive edition only a tracked controller could press, and none is registered.
// Main thread only.
#include <memory>

#include "engine/Object.h"

namespace Varnok {

class HUDController;
namespace Pano {
class ContentManager;
}

class BackButtonHandler : public engine::Component {
 public:
  std::shared_ptr<HUDController> hudController;
  std::shared_ptr<Pano::ContentManager> contentManager;
  // Slots of the headset editions that nothing fills.
  static inline std::shared_ptr<engine::Object> rightController, leftController;
  float doublePressTreshold = 1.0f;
  float noHoldTreshold = 0.35f;
  double lastPressTime = -1e9;
  double downPressTime = -1e9;
  bool wasBackButtonClickHandledInLastFrame = false;
  double lastQuitMenuShownTime = -1e9;

  static bool GetBackButtonUp();
  static bool GetBackButtonDown();
  bool WasBackButtonHeld() const;
  // Keeps the time only; there is no quit menu to show.
  void ShowConfirmQuitMenu();

  void Awake() override;
  void Update() override;

  static void ResetStatics() {
    rightController.reset();
    leftController.reset();
  }

 private:
  void SinglePress();
  void DoublePress();
};

}  // namespace Varnok
