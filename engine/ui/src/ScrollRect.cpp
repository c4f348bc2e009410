#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

glm::vec2 ScrollRect::ViewportSize() const {
  auto own = gameObject();
  if (!own) return {0, 0};
  const Rect r = RectTransform::Of(own)->ScreenRect();
  return {r.width, r.height};
}

void ScrollRect::SetContentSize(glm::vec2 size) {
  contentSize_ = size;
  Apply();
}

void ScrollRect::Apply() {
  if (!content) return;
  const glm::vec2 view = ViewportSize();
  const glm::vec2 overflow = glm::max(contentSize_ - view, glm::vec2(0));
  const glm::vec2 topLeft{-overflow.x * position_.x, -overflow.y * (1 - position_.y)};
  auto rect = RectTransform::Of(content);
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->offsetMin = topLeft;
  rect->offsetMax = topLeft + contentSize_;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
  position_ = position;
  Apply();
  onValueChanged(position_);
}

}  // namespace engine::ui
