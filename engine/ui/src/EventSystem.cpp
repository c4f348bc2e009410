#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <functional>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void GraphicRaycaster::Raycast(glm::vec2 point, std::vector<RaycastResult>& results) const {
  auto root = gameObject();
  if (!root || !root->activeInHierarchy()) return;
  auto canvas = root->GetComponent<Canvas>();
  int order = canvas ? canvas->sortingOrder : 0;
  int depth = 0;
  std::function<void(const std::shared_ptr<Object>&)> visit = [&](const std::shared_ptr<Object>& o) {
    if (!o->activeSelf()) return;
    if (o != root && o->GetComponent<Canvas>()) return;  // a nested canvas answers for itself
    for (auto& g : o->GetComponents<Graphic>()) {
      ++depth;
      if (!g->enabled() || !g->raycastTarget) continue;
      auto rt = o->GetComponent<RectTransform>();
      if (!rt || !rt->Contains(point)) continue;
      if (!EffectiveGroupState(o).blocksRaycasts) continue;
      results.push_back({o, g, order, depth});
    }
    for (auto& ch : o->children()) visit(ch);
  };
  visit(root);
}

std::shared_ptr<EventSystem> EventSystem::current() { return FindObjectOfType<EventSystem>(); }

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 point) {
  std::vector<RaycastResult> results;
  for (auto& r : FindObjectsOfType<GraphicRaycaster>()) r->Raycast(point, results);
  std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
  return results;
}

std::shared_ptr<BaseInputModule> EventSystem::currentInputModule() const {
  auto o = gameObject();
  if (!o) return nullptr;
  for (auto& m : o->GetComponents<BaseInputModule>())
    if (m->enabled()) return m;
  return nullptr;
}

void EventSystem::Dispatch(const PointerFrame& pointer) {
  auto es = current();
  if (!es) return;
  if (auto module = es->currentInputModule()) module->Process(pointer);
}

void StandaloneInputModule::Process(const PointerFrame& pointer) {
  if (!pointer.pressed && !pointer.released) return;
  auto hits = EventSystem::RaycastAll(pointer.position);
  auto handler = hits.empty() ? nullptr : FindClickHandler(hits.front().gameObject);
  if (pointer.pressed) pressed_ = handler;
  if (pointer.released) {
    auto down = pressed_.lock();
    pressed_.reset();
    if (handler && handler == down && handler->IsClickable()) handler->OnPointerClick();
  }
}

}  // namespace engine::ui
