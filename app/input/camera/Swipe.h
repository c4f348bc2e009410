#pragma once
// Turns drags into rotation out of VR. Subscribed in the named states "Default" and "HUD",
// every Hold of a touch that began outside UI (or over one of the two special drag layers)
// is one drag frame: it raises the rotation events of the current mode with the frame's
// pointer-motion axes ("Mouse X", "Mouse Y") turned by the head's roll, and keeps the
// swiping activity alive. The first drag frame after a touch ends only primes (no rotation)
// but already starts the activity, which ends more than SwipeActivityTimeout seconds of
// game time after the last drag frame (E_SwipeActivityStatusChanged(false)).
//
// Mode: "SingleAxis" (E_HorizontalSwipe) with a gyroscope and the user's gyro on, else
// "TwoAxis" (E_TwoAxisSwipe with (vertical, horizontal, 0)). Angles are degrees; a drag to
// the right with an upright head gives a negative yaw, so the picture follows the finger.
// In phone VR mode at start the component switches itself off. Statics are shared by every
// reader (the rig, the host follower, developer overlays). Main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "input/InputManagement/InputEventArgs.h"

namespace Varnok::CharacterControl {

class Swipe : public engine::Component {
 public:
  std::shared_ptr<engine::Object> headTransform;
  float swipeSpeed = 1;
  static inline engine::Delegate<void(float)> E_HorizontalSwipe;
  static inline engine::Delegate<void(glm::vec3)> E_TwoAxisSwipe;
  static inline engine::Delegate<void(bool)> E_SwipeActivityStatusChanged;
  static inline float SwipeActivityTimeout = 4;
  static inline std::string Mode = "None";
  bool isFirstDelta = true;
  int dragUILayer = 0, dragAndTapUILayer = 0;
  float HorizontalOffset = 0, VerticalOffset = 0;

  void SelectSwipeMode();
  static void ExpireSwipe() { _lastSwipeTime -= SwipeActivityTimeout; }
  static bool swipeActivity() { return _swipeActivity; }
  void OnDrag();
  void PerformSingleAxisSwipe();
  void PerformTwoAxisSwipe();
  float GetHorizontalSwipeValue();
  float GetVerticalSwipeValue();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Statics back to their start values (tests, a new viewer scene).
  static void ResetStatics();

 private:
  void OnInputEnd(InputEventArgs);
  void OnInputHold(InputEventArgs args);
  float HeadRoll() const;

  void (Swipe::*swipeAction)() = nullptr;
  bool subscribed_ = false;
  static inline bool _swipeActivity = false;
  static inline double _lastSwipeTime = 0;
};

}  // namespace Varnok::CharacterControl
