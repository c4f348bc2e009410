/*
 * Turns the head anchor by dragging, or eases it towards a target rotation when tracking is
 * enabled and not paused. Each Update first polls the mouse or first touch into _delta, _lastPos
 * and the press flags, then either follows the target or applies the drag. A press pauses the
 * following, and a delayed call after the mouse release lifts the pause.
 */
#include "input/camera/CameraSwipe.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Rotation.h"
#include "engine/Screen.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok::CharacterControl {

void CameraSwipe::Start() {
  if (!_mainCamera) _mainCamera = engine::render::Camera::main();
}

void CameraSwipe::Update() {
  // Input is read before the tracking test because a press sets pauseTracking, which stops the
  // following in this same frame.
  const bool moved = UpdateInput();
  if (SETrackingEnabled && !pauseTracking) {
    if (headAnchorTransform) {
      const float t = std::clamp(engine::Time::deltaTime() * m_rotationInterpolationFactor, 0.0f, 1.0f);
      headAnchorTransform->SetRotation(glm::slerp(headAnchorTransform->rotation(), _anchorSETargetRotation, t));
    }
    return;
  }
  HandleSwipeSpeedChange();
  if (moved && !_isFirstDelta) PerformTwoAxisSwipe();
  _isFirstDelta = false;
}

bool CameraSwipe::UpdateInput() {
  using engine::Input;
  if (Input::touchCount() == 0) {
    if (!Input::GetMouseButton(0)) {
      // _isPressed is still true only on the first frame after a release, so one resume is
      // scheduled per drag. The weak pointer covers a component destroyed during the three
      // seconds.
      if (_isPressed) {
        std::weak_ptr<engine::Component> weak = weak_from_this();
        Coroutiner::InvokeDelayed(3.0f, [weak] {
          if (auto self = std::static_pointer_cast<CameraSwipe>(weak.lock()); engine::IsAlive(self)) self->UnlockPause();
        });
      }
      _isPressed = false;
      return false;
    }
    pauseTracking = true;
    const glm::vec2 mouse = Input::mousePosition();
    if (_isPressed) {
      _delta = mouse - _lastPos;
    } else {
      // A new press has no earlier position to compare with, so its first delta is zero and Update
      // skips the turn for that frame.
      _isFirstDelta = _isPressed = true;
      _delta = glm::vec2(0.0f);
    }
    _lastPos = mouse;
    return true;
  }
  pauseTracking = true;
  const engine::Touch touch = Input::GetTouch(0);
  switch (touch.phase) {
    case engine::TouchPhase::Began:
      _isFirstDelta = _isPressed = true;
      _delta = glm::vec2(0.0f);
      break;
    case engine::TouchPhase::Canceled:
      return true;
    default:
      _delta = touch.position - _lastPos;
      break;
  }
  _lastPos = touch.position;
  return true;
}

void CameraSwipe::HandleSwipeSpeedChange() {
  using engine::Input;
  auto settings = SettingsManager::CurrentUserSettings();
  // Each key press moves the sensitivity by one step of 0.25. While a target is followed, Update
  // returns before this call and the keys have no effect.
  if (Input::GetKeyDown(engine::KeyCode::LeftBracket))
    settings->SetRotationSensivity(settings->RotationSensivity() - 0.25f);
  else if (Input::GetKeyDown(engine::KeyCode::RightBracket))
    settings->SetRotationSensivity(settings->RotationSensivity() + 0.25f);
}

glm::vec2 CameraSwipe::PixelToAngleDelta(glm::vec2 p) const {
  const float fov = _mainCamera ? _mainCamera->fieldOfView : 60.0f;
  const float aspect = _mainCamera ? _mainCamera->aspect() : 1.0f;
  // On a 2000 x 1000 screen with a 60 degree field of view and an aspect of 2, a drag of 500
  // pixels gives 500 / 2000 x 60 x 2 = 30 degrees across, and the same drag gives 500 / 1000 x 60
  // = 30 degrees up or down.
  return {p.x / static_cast<float>(engine::Screen::width()) * fov * aspect,
          p.y / static_cast<float>(engine::Screen::height()) * fov};
}

void CameraSwipe::PerformTwoAxisSwipe() {
  if (_isFirstDelta || !_isPressed || !headAnchorTransform) return;
  const glm::vec3 e = engine::EulerAngles(headAnchorTransform->localRotation);
  const glm::vec2 d = PixelToAngleDelta(_delta);
  const float s = SettingsManager::CurrentUserSettings()->RotationSensivity();
  float x = e.x + d.y * s;
  // A read-back pitch of 350 plus 5 gives 355, which wraps to -5; unwrapped, the clamp would throw
  // the view to 85.
  if (x < -180) x += 360;
  if (x > 180) x -= 360;
  x = std::clamp(x, -85.0f, 85.0f);
  const float y = e.y - d.x * s;
  headAnchorTransform->localRotation = engine::Euler(x, y, 0);
}

}  // namespace Varnok::CharacterControl
