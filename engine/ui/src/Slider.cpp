/*
 * Converts between a value in a range and a handle position along x. Pointer events turn screen x
 * into a value, and Set clamps and optionally rounds a value, moves the handle and then notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Slider::Set(float v, bool notify) {
  // std::clamp needs ordered limits, and minValue may be the larger one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged(v);
}

void Slider::Awake() {
  Selectable::Awake();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  if (!handleRect) return;
  const float range = maxValue - minValue;
  // Reversed limits work as well: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25. An empty
  // range puts the handle at the left.
  const float t = range != 0 ? std::clamp((value_ - minValue) / range, 0.0f, 1.0f) : 0.0f;
  handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

float Slider::ValueAtScreenX(float x) const {
  auto rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!rt) return value_;
  const Rect r = rt->ScreenRect();
  if (r.width <= 0) return minValue;
  const float t = std::clamp((x - r.x) / r.width, 0.0f, 1.0f);
  // With limits 10 and 20 and a width of 200, a pointer 50 in from the left gives 12.5.
  return minValue + t * (maxValue - minValue);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (IsInteractable()) SetValue(ValueAtScreenX(eventData.position.x));
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (IsInteractable()) SetValue(ValueAtScreenX(eventData.position.x));
}

}  // namespace engine::ui
