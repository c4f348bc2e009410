/*
 * Maps a value from 0 to 1 to a handle covering a share of the track, and pointer positions back
 * to that value. Set and SetSize clamp their input and redraw the handle through its anchors,
 * while pointer events go through ValueAt.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Scrollbar::Awake() {
  Selectable::Awake();
  UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
  v = std::clamp(v, 0.0f, 1.0f);
  // An unchanged value stops here, without a redraw or a notification.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged(v);
}

void Scrollbar::SetSize(float s) {
  size_ = std::clamp(s, 0.0f, 1.0f);
  UpdateVisuals();
}

float Scrollbar::ValueAt(glm::vec2 p) const {
  auto rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!rt) return value_;
  const Rect r = rt->ScreenRect();
  const bool horizontal = direction == Direction::LeftToRight;
  const float length = horizontal ? r.width : r.height;
  const float travel = length * (1 - size_);
  // A handle as long as the track has nowhere to go; returning early also avoids dividing by zero.
  if (travel <= 0) return value_;
  // Screen y runs down, the bottom-to-top value up.
  const float along = horizontal ? p.x - r.x : r.y + r.height - p.y;
  // Centres the handle on the pointer: track 200, size 0.25 and pointer at 100 give (100 - 25) /
  // 150 = 0.5.
  return std::clamp((along - length * size_ / 2) / travel, 0.0f, 1.0f);
}

void Scrollbar::UpdateVisuals() {
  if (!handleRect) return;
  // At value 1 and size 0.25 the handle spans 0.75 to 1, which the vertical case flips to 0 to
  // 0.25, the top quarter.
  const float start = value_ * (1 - size_), end = start + size_;
  if (direction == Direction::LeftToRight) {
    handleRect->anchorMin = {start, 0};
    handleRect->anchorMax = {end, 1};
  } else {
    // Anchors count from the top.
    handleRect->anchorMin = {0, 1 - end};
    handleRect->anchorMax = {1, 1 - start};
  }
  handleRect->offsetMin = handleRect->offsetMax = {0, 0};
}

void Scrollbar::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (IsInteractable()) SetValue(ValueAt(eventData.position));
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
  if (IsInteractable()) SetValue(ValueAt(eventData.position));
}

}  // namespace engine::ui
