#pragma once
// A self-contained drag-to-look component: reads the mouse or the first touch itself, turns
// pixel movement into angles from the main camera's field of view and aspect, turns the head
// anchor (pitch within 85 degrees), changes the rotation sensitivity with "[" and "]", and
// while no drag runs can follow a target rotation (paused by a press, resumed 3 s after the
// mouse is released). Main thread only.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/Object.h"

namespace engine::render {
class Camera;
}

namespace Varnok::CharacterControl {

class CameraSwipe : public engine::Component {
 public:
  std::shared_ptr<engine::Object> headAnchorTransform;
  std::shared_ptr<engine::render::Camera> _mainCamera;
  bool SETrackingEnabled = false;
  glm::quat _anchorSETargetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float m_rotationInterpolationFactor = 2.5f;
  bool pauseTracking = false;
  bool _isFirstDelta = true;
  bool _isPressed = false;
  glm::vec2 _delta{0.0f};
  glm::vec2 _lastPos{0.0f};

  void SetTargetRotation(const glm::quat& target) { _anchorSETargetRotation = target; }
  void UnlockPause() { pauseTracking = false; }
  glm::vec2 PixelToAngleDelta(glm::vec2 pixelDelta) const;

  void Start() override;
  void Update() override;

 private:
  bool UpdateInput();
  void HandleSwipeSpeedChange();
  void PerformTwoAxisSwipe();
};

}  // namespace Varnok::CharacterControl
