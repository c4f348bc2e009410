/*
 * Gathers the sortable components below a menu object at start, then re-sorts them and spaces the
 * active ones along a direction on each repaint. Start rebuilds the list from scratch, while
 * Repaint only reorders and places what the list holds. Stored rect offsets run y down and
 * anchored positions y up, so the setter and the getter both negate y.
 */
#include "ui/menus/HUDSettingsMenuController.h"

#include <algorithm>
#include <functional>

#include "engine/ui/RectTransform.h"

namespace Varnok {

namespace {
void Collect(const std::shared_ptr<engine::Object>& object, std::vector<std::shared_ptr<ISortable>>& into) {
  for (auto& c : object->components())
    if (auto s = std::dynamic_pointer_cast<ISortable>(c)) into.push_back(s);
  for (auto& child : object->children()) Collect(child, into);
}

// Rect offsets are screen pixels (y down) from the anchor corners.
void SetAnchoredPosition(const std::shared_ptr<engine::Object>& object, glm::vec2 position) {
  auto rect = engine::ui::RectTransform::Of(object);
  if (!rect) return;
  // The size is taken before either offset changes, so the rect moves without being resized. A 50
  // x 50 rect with a centred pivot sent to (-45, 0) gets offsetMin (-70, -25) and offsetMax (-20,
  // 25).
  const glm::vec2 size = rect->offsetMax - rect->offsetMin;
  rect->offsetMin = glm::vec2(position.x, -position.y) - size * rect->pivot;
  rect->offsetMax = rect->offsetMin + size;
}
}  // namespace

glm::vec2 HUDSettingsMenuController::AnchoredPosition(const std::shared_ptr<engine::Object>& button) {
  auto rect = engine::ui::RectTransform::Of(button);
  if (!rect) return {0, 0};
  const glm::vec2 p = rect->offsetMin + (rect->offsetMax - rect->offsetMin) * rect->pivot;
  return {p.x, -p.y};
}

std::shared_ptr<engine::Object> HUDSettingsMenuController::BuildStack(const std::string& name,
                                                                      const std::shared_ptr<engine::Object>& parent,
                                                                      glm::vec2 offset, glm::vec2 direction,
                                                                      float spacing) {
  auto o = engine::Object::Create(name, parent);
  auto rect = o->AddComponent<engine::ui::RectTransform>();
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->offsetMin = offset;
  rect->offsetMax = offset + glm::vec2(50, 50);
  auto menu = o->AddComponent<HUDSettingsMenuController>();
  menu->_direction = direction;
  menu->_offset = spacing;
  return o;
}

void HUDSettingsMenuController::Start() {
  _buttons.clear();
  for (auto& child : gameObject()->children()) Collect(child, _buttons);
  Repaint();
}

void HUDSettingsMenuController::Repaint() {
  const SortableComparer comparer;
  // Stable, so entries that compare equal keep their order from one repaint to the next.
  std::stable_sort(_buttons.begin(), _buttons.end(),
                   [&](const auto& a, const auto& b) { return comparer(a.get(), b.get()); });
  int k = 0;
  for (auto& button : _buttons) {
    auto object = button ? button->gameObject() : nullptr;
    if (!object || !object->activeInHierarchy()) continue;
    // k advances only for an active entry, so a hidden one leaves no gap: with direction (-1, 0)
    // and offset 45, hiding the second of three puts the third at x = -45.
    SetAnchoredPosition(object, _direction * _offset * static_cast<float>(k++));
  }
}

}  // namespace Varnok
