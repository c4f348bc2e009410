#pragma once
// Shake detection: each frame the accelerometer reading (g) is low-pass filtered and the
// squared distance s of the reading from the filtered value (g², no square root) decides:
// calm -> shaking when s >= _awake (E_AccelActivityStatusChanged(true)); while shaking,
// s >= _keepAwake keeps _timeout seconds left, otherwise the time runs down and shaking ends
// (E_AccelActivityStatusChanged(false)). ExpireShake() lets a running shake end on the next
// frame unless the movement still keeps it awake.
//
// The small tuning panel (hidden at start, ToggleClickable) moves the three thresholds in
// memory only; its buttons and read-outs are optional scene references. The detector's
// state is static so that the rig can reach it without a reference. Main thread only.
#include <glm/glm.hpp>
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace Varnok {

class SE_Thresholds : public engine::Component {
 public:
  static inline engine::Delegate<void(bool)> E_AccelActivityStatusChanged;
  static inline float _timeout = 4;
  static inline float _awake = 0.3f;
  static inline float _keepAwake = 0.1f;
  static inline bool _shaking = false;
  static inline float _shakeTimeLeft = 0;

  float accelerometerUpdateInterval = 1.0f / 60.0f;
  float lowPassKernelWidthInSeconds = 1.0f;
  float lowPassFilterFactor = 0;
  glm::vec3 lowPassValue{0.0f};
  float accStep = 0.01f;
  bool clickable = false;

  // Set in the scene (all optional).
  std::shared_ptr<engine::Object> _displayContent;
  std::shared_ptr<engine::ui::Button> _toDecrement, _toIncrement, _awakeDecrement, _awakeIncrement,
      _keepAwakeDecrement, _keepAwakeIncrement;
  std::shared_ptr<engine::ui::Text> _timeoutTargetValue, _awakeTargetValue, _keepAwakeTargetValue,
      _timeoutCurrentValue, _accelCurentValue;

  static void ExpireShake() { _shakeTimeLeft = 0; }
  void ToggleClickable();
  void DecrementTimeout();
  void IncrementTimeout();
  void DecrementAwake();
  void IncrementAwake();
  void DecrementKeepAwake();
  void IncrementKeepAwake();

  void Start() override;
  void Update() override;

  static void ResetStatics();

 private:
  void ShowPanel();
};

}  // namespace Varnok
