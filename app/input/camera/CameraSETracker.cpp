/*
 * Splits the view over two transforms: its own object eases towards the presenter's rotation, and
 * the parent anchor takes the swipes. When an interrupt flag rises, Update folds the object's
 * rotation into the anchor once and then leaves the view alone until the flags drop. The flags,
 * the target and SETranckingEnabled are public fields that this code reads but does not set.
 */
#include "input/camera/CameraSETracker.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Rotation.h"
#include "input/camera/CameraController.h"
#include "input/camera/SE_Thresholds.h"
#include "input/camera/Swipe.h"

namespace Varnok {

using CharacterControl::Swipe;

void CameraSETracker::Awake() {
  if (auto o = gameObject()) _headAnchor = o->parent();
}

void CameraSETracker::Reset() {
  ResetToHead();
  if (!SETranckingEnabled) return;
  SE_Thresholds::ExpireShake();
  Swipe::ExpireSwipe();
}

void CameraSETracker::ResetToHead() {
  auto self = gameObject();
  if (!self || !_headAnchor) return;
  const glm::vec3 own = engine::EulerAngles(self->localRotation);
  const glm::vec3 head = engine::EulerAngles(_headAnchor->localRotation);
  // Yaws add up, while pitch comes from this object alone and roll is dropped: 10 pitch and 40 yaw
  // here with an anchor yaw of 30 give 10 and 70. Clearing the own rotation afterwards keeps it
  // from counting twice.
  _headAnchor->localRotation = engine::Euler(own.x, head.y + own.y, 0);
  self->localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void CameraSETracker::SwipeRotateHorizontal(float angle) {
  if (!(IgnoreSeHostHeadRotation() || !SETranckingEnabled) || !_headAnchor) return;
  _headAnchor->localRotation = _headAnchor->localRotation * glm::angleAxis(glm::radians(angle), glm::vec3(0, 1, 0));
}

void CameraSETracker::SwipeRotateTwoAxis(glm::vec3 eulerAngles) {
  if (!(IgnoreSeHostHeadRotation() || !SETranckingEnabled) || !_headAnchor) return;
  const glm::vec3 e = engine::EulerAngles(_headAnchor->localRotation);
  float x = e.x + eulerAngles.x;
  // Pitch is read back as 0 to 360, so 355 must become -5 before the clamp, or it would jump to
  // 85.
  if (x < -180) x += 360;
  if (x > 180) x -= 360;
  x = std::clamp(x, -85.0f, 85.0f);
  _headAnchor->localRotation = engine::Euler(x, e.y + eulerAngles.y, 0);
}

void CameraSETracker::Update() {
  if (!SETranckingEnabled) return;
  auto self = gameObject();
  if (!self) return;
  if (_wasIgnoringSE) {
    if (_shakeIterrupt) return;
    if (!_swipeIterrupt) {
      // Following resumes with a neutral anchor, so the turn that swipes left there is discarded.
      if (_headAnchor) _headAnchor->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
      _wasIgnoringSE = false;
    }
  } else if (IgnoreSeHostHeadRotation()) {
    ResetToHead();
    _wasIgnoringSE = true;
  }
  if (IgnoreSeHostHeadRotation()) return;
  // glm::slerp overshoots above 1, which 2.5 would reach on frames longer than 0.4 s.
  const float t = std::clamp(engine::Time::deltaTime() * m_rotationInterpolationFactor, 0.0f, 1.0f);
  self->SetRotation(glm::slerp(self->rotation(), _anchorTargetRotation, t));
}

void CameraSETracker::OnDestroy() {
  if (CameraController::VRMode) return;
  Swipe::E_HorizontalSwipe -= engine::Bind(this, &CameraSETracker::SwipeRotateHorizontal);
  Swipe::E_TwoAxisSwipe -= engine::Bind(this, &CameraSETracker::SwipeRotateTwoAxis);
}

}  // namespace Varnok
