/*
 * Detects shaking from the accelerometer and reports its start and end through a static event.
 * Update subtracts a slowly moving average from each sample and compares the squared rest with one
 * threshold to start a shake and another to keep it going, with a timeout before it ends. The
 * thresholds and the shake state are static and so shared by all instances. Start wires the
 * buttons of an optional panel that shows and adjusts them.
 */
#include "input/camera/SE_Thresholds.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/platform/Sensors.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

namespace {
std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
void Show(const std::shared_ptr<engine::ui::Text>& field, float v) {
  if (field) field->text = Number(v);
}
}  // namespace

void SE_Thresholds::Start() {
  lowPassFilterFactor = accelerometerUpdateInterval / lowPassKernelWidthInSeconds;
  // Starting from the current reading keeps the constant pull of gravity from looking like a
  // shake, as it would against a zero average.
  lowPassValue = engine::Sensors::acceleration();
  auto wire = [this](const std::shared_ptr<engine::ui::Button>& button, void (SE_Thresholds::*op)()) {
    if (!button) return;
    std::weak_ptr<engine::Component> weak = shared_from_this();
    button->onClick += [weak, this, op] {
      if (engine::IsAlive(weak.lock())) (this->*op)();
    };
  };
  wire(_toDecrement, &SE_Thresholds::DecrementTimeout);
  wire(_toIncrement, &SE_Thresholds::IncrementTimeout);
  wire(_awakeDecrement, &SE_Thresholds::DecrementAwake);
  wire(_awakeIncrement, &SE_Thresholds::IncrementAwake);
  wire(_keepAwakeDecrement, &SE_Thresholds::DecrementKeepAwake);
  wire(_keepAwakeIncrement, &SE_Thresholds::IncrementKeepAwake);
  ShowPanel();
}

void SE_Thresholds::Update() {
  const glm::vec3 a = engine::Sensors::acceleration();
  lowPassValue += (a - lowPassValue) * std::clamp(lowPassFilterFactor, 0.0f, 1.0f);
  const glm::vec3 d = a - lowPassValue;
  // This is a squared length, so the default 0.3 to start stands for a change of about 0.55, and
  // 0.1 to continue for about 0.32.
  const float s = glm::dot(d, d);
  if (_shaking) {
    if (s >= _keepAwake) {
      // Each sample that is strong enough refills the timer, so a shake ends only after _timeout
      // seconds, 4 by default, without one.
      _shakeTimeLeft = _timeout;
    } else {
      _shakeTimeLeft -= engine::Time::deltaTime();
      if (_shakeTimeLeft <= 0) {
        _shaking = false;
        E_AccelActivityStatusChanged(false);
      }
    }
  }
  // Testing _shaking makes the event fire on the change only, not on each strong sample.
  if (!_shaking && s >= _awake) {
    _shaking = true;
    _shakeTimeLeft = _timeout;
    E_AccelActivityStatusChanged(true);
  }
  if (clickable) {
    Show(_timeoutTargetValue, _timeout);
    Show(_awakeTargetValue, _awake);
    Show(_keepAwakeTargetValue, _keepAwake);
    Show(_accelCurentValue, s);
    Show(_timeoutCurrentValue, _shakeTimeLeft);
  }
}

void SE_Thresholds::ToggleClickable() {
  clickable = !clickable;
  ShowPanel();
}

void SE_Thresholds::ShowPanel() {
  if (_displayContent) _displayContent->SetActive(clickable);
  auto object = gameObject();
  if (!object) return;
  auto group = object->GetComponent<engine::ui::CanvasGroup>();
  if (!group) return;
  group->alpha = clickable ? 1.0f : 0.0f;
  // A group with zero alpha could still catch touches, so raycast blocking is switched together
  // with visibility.
  group->blocksRaycasts = clickable;
}

// Steps stop at the limits: 0.5 - 0.5 is clamped back to 0.5, so the timeout does not reach zero.
void SE_Thresholds::DecrementTimeout() { _timeout = std::clamp(_timeout - 0.5f, 0.5f, 5.0f); }
void SE_Thresholds::IncrementTimeout() { _timeout = std::clamp(_timeout + 0.5f, 0.5f, 5.0f); }
void SE_Thresholds::DecrementAwake() { _awake = std::clamp(_awake - accStep, accStep, 5.0f); }
void SE_Thresholds::IncrementAwake() { _awake = std::clamp(_awake + accStep, accStep, 5.0f); }
// The floor matters here: at 0 the test s >= _keepAwake would hold for each sample and a shake
// would never end.
void SE_Thresholds::DecrementKeepAwake() { _keepAwake = std::clamp(_keepAwake - accStep, accStep, 1.0f); }
void SE_Thresholds::IncrementKeepAwake() { _keepAwake = std::clamp(_keepAwake + accStep, accStep, 1.0f); }

void SE_Thresholds::ResetStatics() {
  // Assigning an empty event drops all subscribers, so no end of shake is announced when _shaking
  // is cleared below.
  E_AccelActivityStatusChanged = {};
  _timeout = 4;
  _awake = 0.3f;
  _keepAwake = 0.1f;
  _shaking = false;
  _shakeTimeLeft = 0;
}

}  // namespace Varnok
