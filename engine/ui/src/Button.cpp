#include "engine/ui/Button.h"

#include "engine/ui/Canvas.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
  auto o = gameObject();
  return interactable && o && o->activeInHierarchy() && EffectiveGroupState(o).interactable;
}

void Button::OnPointerClick() {
  if (!IsClickable()) return;
  onClick();
}

std::shared_ptr<IPointerClickHandler> FindClickHandler(const std::shared_ptr<Object>& object) {
  for (auto o = object; o; o = o->parent()) {
    for (auto& c : o->components()) {
      if (!c->alive() || !c->enabled()) continue;
      if (auto h = std::dynamic_pointer_cast<IPointerClickHandler>(c)) return h;
    }
  }
  return nullptr;
}

bool ExecuteClick(const std::shared_ptr<Object>& object) {
  if (!IsAlive(object) || !object->activeInHierarchy()) return false;
  auto handler = FindClickHandler(object);
  if (!handler || !handler->IsClickable()) return false;
  handler->OnPointerClick();
  return true;
}

}  // namespace engine::ui
