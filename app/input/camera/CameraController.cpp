/*
 * Turns the camera rig from three sources: the tracked head, a shared-session host's rotation and
 * swipes. Update picks the source each frame from VRMode and the _lock bits, while the static
 * swipe and shake events either turn the rig or set the interrupt flags that Update reads. The
 * view is split between two transforms, the rig root and its child HeadAnchor, so the reset
 * methods move rotation from one to the other when the source changes. Awake makes the
 * subscriptions and OnDestroy undoes them.
 */
#include "input/camera/CameraController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Rotation.h"
#include "engine/Screen.h"
#include "engine/Wait.h"
#include "engine/render/Camera.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/startup/VrDevice.h"
#include "input/camera/SE_Thresholds.h"
#include "input/camera/Swipe.h"

namespace Varnok {

using CharacterControl::Swipe;

namespace {
constexpr glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
}

void CameraController::Awake() {
  Swipe::E_HorizontalSwipe += engine::Bind(this, &CameraController::SwipeRotateHorizontal);
  Swipe::E_TwoAxisSwipe += engine::Bind(this, &CameraController::SwipeRotateTwoAxis);
  std::weak_ptr<engine::Component> weak = shared_from_this();
  // The lambda checks a weak pointer before it touches this, since the static event can fire after
  // the component has died. Its key is kept because a lambda, unlike the bound methods above,
  // cannot be rebuilt later to remove it.
  swipeActivityKey_ = Swipe::E_SwipeActivityStatusChanged.Add([weak, this](bool active) {
    if (engine::IsAlive(weak.lock())) _swipeIterrupt = active;
  });
  shakeKey_ = SE_Thresholds::E_AccelActivityStatusChanged.Add([weak, this](bool active) {
    if (engine::IsAlive(weak.lock())) _shakeIterrupt = active;
  });
  subscribed_ = true;

  ScreenSize = {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
  RecalcFOV(ScreenSize);

  if (_sensorInput) {
    _sensorInput->SetEnabled(false);
    if (auto o = _sensorInput->gameObject()) o->SetActive(false);
  }

  // The editor waives only the gyroscope test; the Cardboard model is still required.
  const bool gyroAvailable = VrDevice::Model == VrDevice::VrModel::Cardboard &&
                             (engine::Sensors::supportsGyroscope() || engine::Application::isEditor());
  if (gyroAvailable) {
    // Applying the stored choice sets or clears the GyroDisabled bit to match it. The swipe mode
    // is selected afterwards, in the same order as in ToggleGyro.
    SetGyroMode(SettingsManager::CurrentUserSettings()->GyroEnabled());
    if (m_swipe) m_swipe->SelectSwipeMode();
  }
  if (BindBurgerGyroButton) {
    std::weak_ptr<engine::Component> self = weak_from_this();
    BindBurgerGyroButton(gyroAvailable, [self] {
      auto me = std::static_pointer_cast<CameraController>(self.lock());
      if (engine::IsAlive(me)) me->ToggleGyro();
    });
  }
}

void CameraController::OnDestroy() {
  // Without an earlier Awake there are no keys to remove, and a second call finds nothing left to
  // do.
  if (!subscribed_) return;
  Swipe::E_HorizontalSwipe -= engine::Bind(this, &CameraController::SwipeRotateHorizontal);
  Swipe::E_TwoAxisSwipe -= engine::Bind(this, &CameraController::SwipeRotateTwoAxis);
  // The interrupt handlers go too: the events are static and outlive the rig.
  Swipe::E_SwipeActivityStatusChanged.Remove(swipeActivityKey_);
  SE_Thresholds::E_AccelActivityStatusChanged.Remove(shakeKey_);
  subscribed_ = false;
}

// With a frame of 0.02 s, a GyroSmoothing of 1 gives 0.02 x 10 = 0.2 and one of 10 gives 0.02 x 1
// = 0.02, so a higher setting follows the head more slowly.
float CameraController::HeadSmoothingFactor() const {
  return engine::Time::deltaTime() * (11.0f - SettingsManager::CurrentDevSettings()->GyroSmoothing());
}

// Refills _nodeStates on each call and takes the first centre-eye node that yields a rotation.
// Callers must not read q after false, as it may never have been written.
bool CameraController::CenterEyeRotation(glm::quat& q) {
  engine::XRInput::GetNodeStates(_nodeStates);
  for (auto& s : _nodeStates)
    if (s.nodeType == engine::XRNode::CenterEye && s.TryGetRotation(q)) return true;
  return false;
}

void CameraController::SmoothHeadTowards(const glm::quat& q) {
  if (HeadAnchor) HeadAnchor->localRotation = engine::Slerp(HeadAnchor->localRotation, q, HeadSmoothingFactor());
}

void CameraController::Update() {
  auto rig = gameObject();
  if (!rig || !HeadAnchor) return;
  // The XR layer of the desktop does not move the eye cameras by itself, so there is no
  // automatic tracking to switch off.
  if (static_cast<float>(engine::Screen::width()) != ScreenSize.x) {
    // Comparing the width is enough to notice a rotated phone, since portrait and landscape differ
    // in it.
    ScreenSize = {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    RecalcFOV(ScreenSize);
  }
  glm::quat q;
  if (VRMode) {
    if (_sensorInput)
      if (auto o = _sensorInput->gameObject()) o->SetActive(false);
    engine::XRInput::GetNodeStates(_nodeStates);
    if (_nodeStates.empty()) return;
    if (CenterEyeRotation(q)) SmoothHeadTowards(q);
    return;
  }
  // Free tracking needs the whole mask clear. With GyroDisabled alone, Update ends at the next
  // test and leaves the pose to swipes and resets.
  if (_lock == TrackingEnabled) {
    if (CenterEyeRotation(q)) SmoothHeadTowards(q);
    return;
  }
  if (!(_lock & SharedExperienceHostTracking)) return;

  const bool interrupted = _shakeIterrupt || _swipeIterrupt;
  // Runs once, on the frame an interrupt begins, so that the view carries on from where the host
  // left it. With the gyro off the rig takes over pitch and yaw; otherwise it takes only the
  // heading, as the tracked head supplies the pitch. _wasIgnoringSE blocks a repeat until the host
  // is followed again.
  if (interrupted && !_wasIgnoringSE) {
    if (_lock & GyroDisabled)
      ResetToHead();
    else
      ResetToHorizontalOnly();
    _wasIgnoringSE = true;
  }
  if (!_shakeIterrupt && !_swipeIterrupt) {
    _wasIgnoringSE = false;
    const float t = engine::Time::deltaTime() * m_rotationInterpolationFactor;
    // Both parts ease together: the head's own offset fades while the rig turns to the host, which
    // leaves the host's view alone. At the default 2.5 and a 0.02 s frame, each step covers 0.05
    // of the remaining turn.
    HeadAnchor->localRotation = engine::Slerp(HeadAnchor->localRotation, kIdentity, t);
    rig->SetRotation(engine::Slerp(rig->rotation(), _anchorTargetRotation, t));
    return;
  }
  // Only an interrupted follow gets here. With the gyro on, the tracked head moves inside the rig
  // that the reset above has placed.
  if (_lock & GyroDisabled) return;
  if (CenterEyeRotation(q)) SmoothHeadTowards(q);
}

void CameraController::SetGyroMode(bool gyroEnabled) {
  SettingsManager::CurrentUserSettings()->SetGyroEnabled(gyroEnabled);
  if (gyroEnabled)
    UnlockLocalHeadRotationTracking(GyroDisabled);
  else
    LockLocalHeadRotationTracking(GyroDisabled);
}

void CameraController::ToggleGyro() {
  SetGyroMode(!SettingsManager::CurrentUserSettings()->GyroEnabled());
  if (m_swipe) m_swipe->SelectSwipeMode();
}

// lockType is a bit mask, so TestMode (3) sets both bits and takes the host-tracking branch too.
// The head's pitch and yaw move into the rig, which keeps the view direction at the moment of
// locking.
void CameraController::LockLocalHeadRotationTracking(int32_t lockType) {
  _lock |= lockType;
  if (_lock != 0)
    ResetToHead();
  else
    ResetToHorizontalOnly();
  if (lockType & SharedExperienceHostTracking) {
    SE_Thresholds::ExpireShake();
    Swipe::ExpireSwipe();
  }
}

// The bits that remain choose the reset. Mask 3 less GyroDisabled leaves 2 and neither reset runs;
// 3 less SharedExperienceHostTracking leaves 1 and the head's pose moves into the rig, where
// swipes continue from it; 1 less GyroDisabled leaves 0 and the rig is straightened for free
// tracking.
void CameraController::UnlockLocalHeadRotationTracking(int32_t lockType) {
  _lock &= ~lockType;
  if (_lock == 0)
    ResetPitch();
  else if (_lock & GyroDisabled)
    ResetToHead();
  if (lockType & SharedExperienceHostTracking) {
    SE_Thresholds::ExpireShake();
    Swipe::ExpireSwipe();
  }
}

void CameraController::SetHeadRotation(const glm::vec3& eulerAngles) { _anchorTargetRotation = engine::Euler(eulerAngles); }

void CameraController::ResetToHead() {
  auto rig = gameObject();
  if (!rig || !HeadAnchor) return;
  // The world rotation must be read before the local one is cleared, because clearing changes it.
  // Pitch and yaw end up in the rig and roll is dropped.
  const glm::vec3 e = engine::EulerAngles(HeadAnchor->rotation());
  HeadAnchor->localRotation = kIdentity;
  rig->SetRotation(engine::Euler(e.x, e.y, 0));
}

void CameraController::ResetToHorizontalOnly() {
  auto rig = gameObject();
  if (!rig || !HeadAnchor) return;
  // Keeps the heading while pitch goes back to the head. With a world yaw of 120 and a tracked yaw
  // of 30 the rig gets 90, and 90 + 30 faces 120 again. Without a tracked rotation the head's
  // present local yaw is used.
  const float y = engine::EulerAngles(HeadAnchor->rotation()).y;
  glm::quat q;
  if (CenterEyeRotation(q)) HeadAnchor->localRotation = q;
  rig->localRotation = engine::Euler(0, y - engine::EulerAngles(HeadAnchor->localRotation).y, 0);
}

// Clears the rig's whole local rotation, yaw included, so that the tracked head alone sets the
// view. Without a centre-eye rotation the rig keeps what swipes gave it.
void CameraController::ResetPitch() {
  auto rig = gameObject();
  glm::quat q;
  if (rig && CenterEyeRotation(q)) rig->localRotation = kIdentity;
}

void CameraController::SwipeRotateHorizontal(float angle) {
  if (VRMode || ((_lock & SharedExperienceHostTracking) && !_shakeIterrupt && !_swipeIterrupt)) return;
  auto rig = gameObject();
  if (!rig) return;
  // Multiplying from the left turns the rig about the world's vertical axis, so a pitched rig does
  // not tilt sideways.
  rig->SetRotation(glm::angleAxis(glm::radians(angle), glm::vec3(0, 1, 0)) * rig->rotation());
}

void CameraController::SwipeRotateTwoAxis(glm::vec3 eulerAngles) {
  if (VRMode || ((_lock & SharedExperienceHostTracking) && !_shakeIterrupt && !_swipeIterrupt)) return;
  auto rig = gameObject();
  if (!rig) return;
  const glm::vec3 e = engine::EulerAngles(rig->localRotation);
  // A pitch of -10 is read back as 350, so it has to be wrapped before the clamp: 350 + 5 would
  // otherwise become 85 instead of -5.
  const float x = std::clamp(engine::WrapPitch(e.x + eulerAngles.x), -85.0f, 85.0f);
  const float y = e.y + eulerAngles.y;
  rig->localRotation = engine::Euler(x, y, 0);
}

void CameraController::SetCameraLandingAngle(float angle) {
  auto rig = gameObject();
  if (!rig || !HeadAnchor) return;
  // With the gyro off the rig carries the landing angle alone, so the head and centre eye are
  // zeroed and the view also becomes level.
  if (_lock & GyroDisabled) {
    rig->localRotation = engine::Euler(0, angle, 0);
    if (CenterEye)
      if (auto o = CenterEye->gameObject()) o->localRotation = kIdentity;
    HeadAnchor->localRotation = kIdentity;
    return;
  }
  glm::quat q;
  if (CenterEyeRotation(q)) SmoothHeadTowards(q);
  if (CenterEye)
    if (auto o = CenterEye->gameObject()) o->localRotation = kIdentity;
  const glm::vec3 e = engine::EulerAngles(HeadAnchor->localRotation);
  HeadAnchor->localRotation = engine::Euler(e.x, e.y, 0);
  // The head's own yaw is taken out: landing at 90 with the head at 30 sets the rig to 60, and the
  // view faces 90.
  rig->localRotation = engine::Euler(0, angle - e.y, 0);
}

void CameraController::RecalcFOV(glm::vec2 screenSize) {
  // A 1080 x 1920 screen gets 102 degrees; a square or wide one gets 60.
  const float fov = screenSize.x < screenSize.y ? 102.0f : 60.0f;
  for (auto& eye : {LeftEye, RightEye, CenterEye})
    if (eye) eye->fieldOfView = fov;
}

void CameraController::ResetPitchIOS() {
  // The orientation-sensor component has no transforms of its own to refresh here.
  auto rig = gameObject();
  if (!rig || !HeadAnchor) return;
  // Drops the rig's pitch and takes the head's yaw out of it: a rig at 100 with the head at 30
  // goes to 70.
  rig->localRotation = engine::Euler(
      0, engine::EulerAngles(rig->localRotation).y - engine::EulerAngles(HeadAnchor->localRotation).y, 0);
}

void CameraController::ResetZAxis() {
  auto flatten = [](const std::shared_ptr<engine::Object>& o) {
    if (!o) return;
    const glm::vec3 e = engine::EulerAngles(o->localRotation);
    o->localRotation = engine::Euler(e.x, e.y, 0);
  };
  flatten(gameObject());
  if (CenterEye) flatten(CenterEye->gameObject());
  flatten(HeadAnchor);
}

// Unlike SetCameraLandingAngle, this ignores the lock and leaves the head's local rotation as it
// is, pitch included.
void CameraController::LandAtYaw(float angle) {
  auto rig = gameObject();
  if (!rig || !HeadAnchor) return;
  if (CenterEye)
    if (auto o = CenterEye->gameObject()) o->localRotation = kIdentity;
  rig->localRotation = engine::Euler(0, angle - engine::EulerAngles(HeadAnchor->localRotation).y, 0);
}

engine::Routine CameraController::WaitForLandscape(float angle) {
  while (engine::Screen::orientation() != engine::ScreenOrientation::LandscapeLeft) co_await engine::NextFrame{};
  LandAtYaw(angle);
}

engine::Routine CameraController::ForceLanding(float angle) {
  // Each pass reads the head's yaw anew, so head turns and swipes during these 500 frames do not
  // shift the heading for long.
  for (int i = 0; i < 500; ++i) {
    LandAtYaw(angle);
    co_await engine::EndOfFrame{};
  }
}

}  // namespace Varnok
