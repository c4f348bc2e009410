#pragma once
// A horizontal slider: a value between minValue and maxValue that a press or drag on its
// rect sets from the pointer's x (left edge the minimum, right edge the maximum). Setting
// `value` clamps it and raises onValueChanged when it changes; SetValueWithoutNotify sets
// it without the event. wholeNumbers rounds every value. A handleRect (a child) is
// anchored at the value's place along the rect, keeping its offsets (its size). Main
// thread only.
#include "engine/Delegate.h"
#include "engine/ui/Button.h"

namespace engine::ui {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
 public:
  std::shared_ptr<RectTransform> handleRect;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  Delegate<void(float)> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // Where the pointer's screen x lies on the rect, as a value.
  float ValueAtScreenX(float x) const;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void Awake() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  float value_ = 0;
};

}  // namespace engine::ui
