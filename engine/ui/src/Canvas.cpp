#include "engine/ui/Canvas.h"

namespace engine::ui {

std::shared_ptr<Canvas> Canvas::Of(const std::shared_ptr<Object>& object) {
  for (auto o = object; o; o = o->parent())
    if (auto c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

GroupState EffectiveGroupState(const std::shared_ptr<Object>& object) {
  GroupState s;
  for (auto o = object; o; o = o->parent()) {
    bool stop = false;
    for (auto& g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return s;
}

}  // namespace engine::ui
