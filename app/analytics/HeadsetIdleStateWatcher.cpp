/*
 * Turns each frame's head rotation into an angle change and uses its size to decide between active
 * and idle. Update compares the angles with those of the frame before, moves the last-activity
 * time on when the change is large enough, and then lets the state switch if the debounce time has
 * passed. The result is a static flag, so readers need no instance.
 */
#include "analytics/HeadsetIdleStateWatcher.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/Rotation.h"
#include "ui/gaze/GazeDwell.h"
#include "ui/widgets/ImageFillProgressor.h"

namespace Varnok {

namespace {
// In [0, 360).
glm::vec3 Wrap360(glm::vec3 a) {
  for (int i = 0; i < 3; ++i) {
    a[i] = std::fmod(a[i], 360.0f);
    if (a[i] < 0) a[i] += 360.0f;
  }
  return a;
}
// The short way round, in [-180, 180).
float ShortDelta(float to, float from) {
  // Adding 540 keeps the fmod operand positive for angles in [0, 360). From 359 to 1: 1 - 359 +
  // 540 = 182, less 180 gives 2 degrees, not -358.
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return d;
}
}  // namespace

void HeadsetIdleStateWatcher::Awake() {
  MonoSingleton<HeadsetIdleStateWatcher>::Awake();
  // A duplicate must not reset the shared flag.
  if (_instance.get() != this) return;
  IsHeadsetActive = true;
  const float now = static_cast<float>(engine::Time::time());
  _lastActivityTime = now;
  _lastStateChangeTime = now;
}

void HeadsetIdleStateWatcher::Update() {
  if (_instance.get() != this) return;
  glm::quat head{1, 0, 0, 0};
  engine::XRInput::GetNodeStates(nodeStatesCache);
  for (auto& s : nodeStatesCache)
    if (s.nodeType == engine::XRNode::Head && s.TryGetRotation(head)) break;
  const glm::vec3 angles = Wrap360(engine::EulerAngles(head));
  const glm::vec3 delta{ShortDelta(angles.x, _previousHeadsetGyroAngle.x),
                        ShortDelta(angles.y, _previousHeadsetGyroAngle.y),
                        ShortDelta(angles.z, _previousHeadsetGyroAngle.z)};
  // Stored before the yaw test, so the frame after a recentre is compared with the new heading and
  // not skipped as well.
  _previousHeadsetGyroAngle = angles;
  const float magnitude = glm::length(delta);
  if (magnitude > _gyroMaxDeltaMagnitude) _gyroMaxDeltaMagnitude = magnitude;
  if (std::abs(delta.y) >= 42.0f) return;

  const float now = static_cast<float>(engine::Time::time());
  const float threshold = IsHeadsetActive ? _keepAwakeThreshold : _wakeThreshold;
  if (magnitude > threshold) _lastActivityTime = now;
  _timeFromLastActivity = now - _lastActivityTime;
  if (now - _lastStateChangeTime > _stateDebounceTime) {
    if (IsHeadsetActive && _timeFromLastActivity > _keepAwakeTime) {
      IsHeadsetActive = false;
      // The wake test accepts a move up to _stateDebounceTime old, so one made during the debounce
      // still counts: idle at 10.0 s, moved at 10.4 s, awake in the first frame after 11.0 s.
      _lastStateChangeTime = now;
    } else if (!IsHeadsetActive && _timeFromLastActivity <= _stateDebounceTime) {
      IsHeadsetActive = true;
      _lastStateChangeTime = now;
    }
  }
  if (debugLabel && debugLabel->gameObject() && debugLabel->gameObject()->activeInHierarchy())
  {
    char text[256];
    std::snprintf(text, sizeof text,
                  "gyro: (%.1f, %.1f, %.1f)\ndeltaMagnitude: %g\ngyroMaxDeltaMag:%g\n lastActive: %g\n active: %s\n"
                  "GazeTrigger:%s\nFillProgressor:%s",
                  angles.x, angles.y, angles.z, magnitude, _gyroMaxDeltaMagnitude, _lastActivityTime,
                  IsHeadsetActive ? "True" : "False", GazeTrigger::IsLoading ? "True" : "False", ImageFillProgressor::IsLoading() ? "True" : "False");
    debugLabel->text = text;
  }
}

}  // namespace Varnok
