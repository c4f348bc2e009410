#pragma once
// The camera rig on the viewer scene's rig root. The root turns with swipes, host following
// and landing angles; its child HeadAnchor follows the tracked head (the XR layer's
// centre-eye rotation: the headset in VR mode, the phone's own rotation out of VR), smoothed
// by t = frame time x (11 - DevSettings.GyroSmoothing) per frame. The eye cameras sit under
// the head anchor.
//
// The lock mask decides the sources out of VR: 0 free gyro tracking (swipes turn the rig
// horizontally), GyroDisabled (the head anchor rests where the last reset left it; swipes
// turn pitch and yaw), SharedExperienceHostTracking (the rig slerps to the host's head set
// by SetHeadRotation, the head anchor to identity) until a swipe or a shake interrupts it.
// Angles are degrees; Euler angles read back lie in [0, 360); pitch is positive looking down
// and is clamped to [-85, 85] by two-axis swipes. When the XR layer has no centre-eye
// rotation (a desktop without gyroscope), the steps that need it are skipped.
//
// Creation (Awake) subscribes the swipe and shake events (removed again when destroyed),
// sets the eye cameras' field of view by screen orientation and, on a Cardboard phone with a
// gyroscope, applies the user's gyro choice. Not a singleton; other components hold it as a
// scene reference. Main thread only.
#include "engine/Seam.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/platform/Sensors.h"

namespace engine::render {
class Camera;
}

namespace Varnok::CharacterControl {
class Swipe;
}

namespace Varnok {

class CameraController : public engine::Component {
 public:
  enum LocalHeadRotationLock : int32_t {
    TrackingEnabled = 0,
    GyroDisabled = 1,
    SharedExperienceHostTracking = 2,
    TestMode = 3,
  };

  static inline bool VRMode = false;
  // The phone burger menu's gyro button lives above this library; the app binds it here
  // (shown when the gyroscope can be used, its action the toggle).
  static inline engine::Seam<void(bool gyroAvailable, std::function<void()> toggle)> BindBurgerGyroButton{"CameraController::BindBurgerGyroButton"};

  bool _swipeIterrupt = false;
  bool _shakeIterrupt = false;
  float m_rotationInterpolationFactor = 2.5f;
  int32_t _lock = TrackingEnabled;
  glm::quat _anchorTargetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec2 ScreenSize{0.0f};
  bool _wasIgnoringSE = false;

  // Set in the scene.
  std::shared_ptr<CharacterControl::Swipe> m_swipe;
  std::shared_ptr<engine::Component> _sensorInput;  // the orientation-sensor input, kept off
  std::shared_ptr<engine::render::Camera> LeftEye, RightEye, CenterEye;
  std::shared_ptr<engine::Object> HeadAnchor;

  void SetGyroMode(bool gyroEnabled);
  void ToggleGyro();
  void LockLocalHeadRotationTracking(int32_t lockType);
  void UnlockLocalHeadRotationTracking(int32_t lockType);
  void SetHeadRotation(const glm::quat& rotation) { _anchorTargetRotation = rotation; }
  void SetHeadRotation(const glm::vec3& eulerAngles);
  void SetCameraLandingAngle(float angle);
  void SwipeRotateHorizontal(float angle);
  void SwipeRotateTwoAxis(glm::vec3 eulerAngles);
  void RecalcFOV(glm::vec2 screenSize);
  void ResetToHead();
  void ResetToHorizontalOnly();
  void ResetPitch();
  bool IgnoreSeHostHeadRotation() const { return _shakeIterrupt || _swipeIterrupt; }

  // Scene wiring helpers no flow uses.
  void ResetPitchIOS();
  void ResetZAxis();
  void RevalidateLock() {}
  engine::Routine WaitForLandscape(float angle);
  engine::Routine ForceLanding(float angle);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void ResetStatics() { VRMode = false; }

 private:
  // The centre-eye rotation of the XR layer, when it has one.
  bool CenterEyeRotation(glm::quat& q);
  void SmoothHeadTowards(const glm::quat& q);
  void LandAtYaw(float angle);
  float HeadSmoothingFactor() const;

  std::vector<engine::XRNodeState> _nodeStates;
  engine::CallbackKey swipeActivityKey_, shakeKey_;
  bool subscribed_ = false;
};

}  // namespace Varnok
