#pragma once
// Turns the camera rig under a black cover: FadeOutRotateFadeIn fades the screen fader on
// the main camera to black, turns its own object to yaw `angle` (degrees; pitch and roll
// 0), calls the callback and fades back, so no frame shows the turn. The fader is the one
// the scene sets, else the one on the main camera at start. LookAt and ResetAnchor turn
// it at once; GetViewCorrection undoes the head's yaw (the XR centre eye's while XR is on,
// else the camera rotator's). Angles in degrees. Main thread only.
#include <functional>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class ScreenFader;

// Sets its object's local rotation from three Euler angles (degrees); mouseX keeps the
// yaw, mouseY the pitch, mouseZ the roll.
class CameraRotator : public engine::Component {
 public:
  float mouseX = 0, mouseY = 0, mouseZ = 0;
  void SetRotation(glm::vec3 eulerDegrees);
};

class HeadPositioner : public MonoSingleton<HeadPositioner> {
 public:
  struct EventArgs {
    float ViewCorrectionAngle = 0;
  };
  static inline std::weak_ptr<ScreenFader> _fader;
  static inline std::weak_ptr<CameraRotator> _cameraRotator;

  bool IsViewCorrectionApplied() const { return m_viewCorrectionApplied; }
  void ResetAnchor();
  // Faces along `position` (world up), turned by viewCorrection.
  void LookAt(glm::vec3 position, glm::quat viewCorrection);
  glm::quat GetViewCorrection() const;
  void FadeOutRotateFadeIn(float angle, std::function<void()> e_fadedIn = nullptr);
  float GetPlayerTransformRotation() const;

  void Start() override;
  static void ResetStatics() {
    _fader.reset();
    _cameraRotator.reset();
  }
  // 0 to 360 degrees about the vertical axis.
  static float Yaw(const glm::quat& rotation);

 private:
  bool m_viewCorrectionApplied = false;
};

}  // namespace Varnok
