#pragma once
// Whether the headset is being worn: from the head rotation of each frame. Active at start;
// an active headset turns idle after _keepAwakeTime seconds without a per-frame change of
// the head angles above _keepAwakeThreshold degrees; an idle one wakes on a change above
// _wakeThreshold within the last second. States change at most once per _stateDebounceTime.
// A yaw jump of 42 degrees or more in one frame (a recentre) is skipped; angle changes are
// taken the short way round, so crossing 0/360 is a small move. Game time. Every analytics
// record carries !IsHeadsetActive. Main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/platform/Sensors.h"
#include "engine/ui/Graphic.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class HeadsetIdleStateWatcher : public MonoSingleton<HeadsetIdleStateWatcher> {
 public:
  // The watcher's state (_activeState).
  static inline bool IsHeadsetActive = true;
  static inline float _stateDebounceTime = 1;
  static constexpr float _wakeThreshold = 0.25f;
  static constexpr float _keepAwakeThreshold = 0.1f;
  static constexpr float _keepAwakeTime = 5;

  std::shared_ptr<engine::ui::Text> debugLabel;

  static void Reset() {
    IsHeadsetActive = true;
    _instance.reset();
  }
  float gyroMaxDeltaMagnitude() const { return _gyroMaxDeltaMagnitude; }
  float lastActivityTime() const { return _lastActivityTime; }

  void Awake() override;
  void Update() override;

 private:
  float _lastActivityTime = 0;
  float _lastStateChangeTime = 0;
  float _timeFromLastActivity = 0;
  glm::vec3 _previousHeadsetGyroAngle{0.0f};
  float _gyroMaxDeltaMagnitude = 0;
  std::vector<engine::XRNodeState> nodeStatesCache;
};

}  // namespace Varnok
