#pragma once
// A self-contained follower of a shared-session presenter's head: turns its own object
// towards a target rotation unless a swipe or a shake interrupts, and turns its parent (the
// head anchor) with swipes while interrupted or not following. Main thread only.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/Object.h"

namespace Varnok {

class CameraSETracker : public engine::Component {
 public:
  bool _swipeIterrupt = false, _shakeIterrupt = false;
  float m_rotationInterpolationFactor = 2.5f;
  std::shared_ptr<engine::Object> _headAnchor;
  glm::quat _anchorTargetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool SETranckingEnabled = false;
  bool _wasIgnoringSE = false;

  bool IgnoreSeHostHeadRotation() const { return _shakeIterrupt || _swipeIterrupt; }
  void SetHeadRotation(const glm::quat& rotation) { _anchorTargetRotation = rotation; }
  void Reset();
  void ResetToHead();
  void SwipeRotateHorizontal(float angle);
  void SwipeRotateTwoAxis(glm::vec3 eulerAngles);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace Varnok
