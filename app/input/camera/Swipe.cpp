/*
 * Routes touch input into the static rotation events and tracks whether a swipe is under way.
 * Start stores the handler for the chosen mode in a member pointer and subscribes to Hold and End;
 * an accepted Hold runs OnDrag and through it that handler, and End re-arms the priming flag.
 * OnDrag stamps a static time that Update compares with the clock, so the activity state is common
 * to all instances.
 */
#include "input/camera/Swipe.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Rotation.h"
#include "engine/platform/Input.h"
#include "engine/platform/Sensors.h"
#include "foundation/Settings/SettingsManager.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/StateManager.h"

namespace Varnok::CharacterControl {

void Swipe::SelectSwipeMode() {
  // Mode and handler are set together, so the label matches what OnDrag runs. A later change of
  // the gyro setting has no effect until this is called again.
  if (engine::Sensors::supportsGyroscope() && SettingsManager::CurrentUserSettings()->GyroEnabled()) {
    Mode = "SingleAxis";
    swipeAction = &Swipe::PerformSingleAxisSwipe;
  } else {
    Mode = "TwoAxis";
    swipeAction = &Swipe::PerformTwoAxisSwipe;
  }
}

void Swipe::Start() {
  dragUILayer = engine::LayerMask::NameToLayer("SpecialUIDrag");
  dragAndTapUILayer = engine::LayerMask::NameToLayer("SpecialUIDragAndTap");
  if (InputManagement::InputManager::CBD_VRMode) {
    // Returning before the subscriptions leaves subscribed_ false, so OnDestroy has nothing to
    // undo.
    SetEnabled(false);
    return;
  }
  SelectSwipeMode();
  StateManager::SubscribeToStateInputEvent<InputEventArgs>(InputType::End, engine::Bind(this, &Swipe::OnInputEnd),
                                                           {"Default", "HUD"});
  StateManager::SubscribeToStateInputEvent<InputEventArgs>(InputType::Hold, engine::Bind(this, &Swipe::OnInputHold),
                                                           {"Default", "HUD"});
  subscribed_ = true;
}

void Swipe::OnDestroy() {
  if (!subscribed_) return;
  // Removal goes by the key of a new binding to the same object and method, so event type, input
  // type and state names must stay in step with Start.
  StateManager::UnsubscribeFromStateInputEvent<InputEventArgs>(
      InputType::End, engine::Bind(this, &Swipe::OnInputEnd).key(), {"Default", "HUD"});
  StateManager::UnsubscribeFromStateInputEvent<InputEventArgs>(
      InputType::Hold, engine::Bind(this, &Swipe::OnInputHold).key(), {"Default", "HUD"});
  subscribed_ = false;
}

void Swipe::OnInputEnd(InputEventArgs) { isFirstDelta = true; }

void Swipe::OnInputHold(InputEventArgs args) {
  if (args.IsSpecialInput && args.SpecialUILayer != dragUILayer && args.SpecialUILayer != dragAndTapUILayer) return;
  OnDrag();
}

void Swipe::OnDrag() {
  // The event fires before the flag is set: a listener that reads swipeActivity() inside it still
  // sees false. Update clears the flag first.
  if (!_swipeActivity) E_SwipeActivityStatusChanged(true);
  _lastSwipeTime = engine::Time::time();
  _swipeActivity = true;
  if (swipeAction) (this->*swipeAction)();
}

void Swipe::Update() {
  if (_swipeActivity && engine::Time::time() - _lastSwipeTime > SwipeActivityTimeout) {
    _swipeActivity = false;
    E_SwipeActivityStatusChanged(false);
  }
}

void Swipe::PerformSingleAxisSwipe() {
  if (isFirstDelta) {
    isFirstDelta = false;
    return;
  }
  E_HorizontalSwipe(GetHorizontalSwipeValue());
}

void Swipe::PerformTwoAxisSwipe() {
  if (isFirstDelta) {
    isFirstDelta = false;
    return;
  }
  const float v = GetVerticalSwipeValue();
  const float h = GetHorizontalSwipeValue();
  E_TwoAxisSwipe(glm::vec3(v, h, 0));
}

float Swipe::HeadRoll() const {
  if (!headTransform) return 0;
  return glm::radians(engine::EulerAngles(headTransform->localRotation).z);
}

float Swipe::GetHorizontalSwipeValue() {
  const float r = HeadRoll();
  const float mx = engine::Input::GetAxis("Mouse X"), my = engine::Input::GetAxis("Mouse Y");
  // With speed 1 and roll 0, a motion of mx = 2 gives -2; at a roll of 90 degrees the sine is 1
  // and my alone counts.
  const float h = swipeSpeed * (my * std::sin(r) - mx * std::cos(r));
  // fmod keeps the sign, so the offset stays between -360 and 360: 350 + 20 becomes 10, -350 - 20
  // becomes -10. The returned step is not wrapped.
  HorizontalOffset = std::fmod(HorizontalOffset + h, 360.0f);
  return h;
}

float Swipe::GetVerticalSwipeValue() {
  const float r = HeadRoll();
  const float v = engine::Input::GetAxis("Mouse Y") * swipeSpeed * std::cos(r);
  VerticalOffset = std::fmod(VerticalOffset + v, 360.0f);
  return v;
}

void Swipe::ResetStatics() {
  E_HorizontalSwipe = {};
  E_TwoAxisSwipe = {};
  E_SwipeActivityStatusChanged = {};
  SwipeActivityTimeout = 4;
  Mode = "None";
  _swipeActivity = false;
  _lastSwipeTime = 0;
}

}  // namespace Varnok::CharacterControl
