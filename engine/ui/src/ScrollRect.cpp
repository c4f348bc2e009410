/*
 * Places a content rect inside this object's own rect by a normalized position and keeps up to two
 * scrollbars in step. A new position or content size goes through Apply, which moves the content
 * and then refreshes the bars; a moved bar comes back through the callback set up in Bind. The
 * bars are updated without notification, so the two do not call each other in a circle.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine::ui {

glm::vec2 ScrollRect::ViewportSize() const {
  auto own = gameObject();
  if (!own) return {0, 0};
  return RectTransform::Of(own)->Size();
}

void ScrollRect::SetContentSize(glm::vec2 size) {
  contentSize_ = size;
  Apply();
}

void ScrollRect::Apply() {
  if (!content) return;
  const glm::vec2 view = ViewportSize();
  const glm::vec2 overflow = glm::max(contentSize_ - view, glm::vec2(0));
  // x 0 is the left end, while y 1 is the top: content 300 high in a view of 100 overflows by 200,
  // so y 0.25 puts its top at -150. Smaller content overflows by 0 and stays at the top left.
  const glm::vec2 topLeft{-overflow.x * position_.x, -overflow.y * (1 - position_.y)};
  auto rect = RectTransform::Of(content);
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->offsetMin = topLeft;
  rect->offsetMax = topLeft + contentSize_;
  UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars() {
  const glm::vec2 view = ViewportSize();
  auto share = [](float v, float c) { return c > v && c > 0 ? v / c : 1.0f; };
  if (horizontal_) {
    horizontal_->SetSize(share(view.x, contentSize_.x));
    horizontal_->SetValueWithoutNotify(position_.x);
  }
  if (vertical_) {
    vertical_->SetSize(share(view.y, contentSize_.y));
    vertical_->SetValueWithoutNotify(position_.y);
  }
}

void ScrollRect::Bind(std::shared_ptr<Scrollbar>& slot, CallbackKey& key, const std::shared_ptr<Scrollbar>& bar,
                      bool vertical) {
  // The key belongs to the old bar, so it must be removed before slot changes; a null bar just
  // unbinds.
  if (slot) slot->onValueChanged.Remove(key);
  slot = bar;
  if (!bar) return;
  // The bar holds the callback and this object holds the bar, so a strong pointer would make a
  // cycle.
  auto self = std::weak_ptr<ScrollRect>(std::static_pointer_cast<ScrollRect>(shared_from_this()));
  key = bar->onValueChanged.Add([self, vertical](float v) {
    auto s = self.lock();
    if (!IsAlive(s)) return;
    if (vertical)
      s->SetVerticalNormalizedPosition(v);
    else
      s->SetHorizontalNormalizedPosition(v);
  });
  UpdateScrollbars();
}

void ScrollRect::SetHorizontalScrollbar(const std::shared_ptr<Scrollbar>& bar) {
  Bind(horizontal_, horizontalKey_, bar, false);
}
void ScrollRect::SetVerticalScrollbar(const std::shared_ptr<Scrollbar>& bar) { Bind(vertical_, verticalKey_, bar, true); }

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
  position_ = position;
  Apply();
  // Listeners run after the content has moved, and also when the position is unchanged.
  onValueChanged(position_);
}

}  // namespace engine::ui
