#include "engine/ui/Graphic.h"

#include <functional>

#include "engine/ui/Canvas.h"

namespace engine::ui {

float Graphic::EffectiveAlpha() const { return color.a * EffectiveGroupState(gameObject()).alpha; }

int Graphic::depth() const {
  auto self = gameObject();
  if (!self || !isActiveAndEnabled()) return -1;
  auto canvas = Canvas::Of(self);
  if (!canvas) return -1;
  // The order the canvas draws in: an object's graphics, then its children; a nested canvas
  // draws its own.
  int index = 0, found = -1;
  std::function<bool(const std::shared_ptr<Object>&)> visit = [&](const std::shared_ptr<Object>& o) {
    if (!o->activeSelf()) return false;
    for (auto& g : o->GetComponents<Graphic>()) {
      if (!g->enabled()) continue;
      if (g.get() == this) {
        found = index;
        return true;
      }
      ++index;
    }
    for (auto& child : o->children()) {
      if (child->GetComponent<Canvas>()) continue;
      if (visit(child)) return true;
    }
    return false;
  };
  visit(canvas->gameObject());
  return found;
}

}  // namespace engine::ui
