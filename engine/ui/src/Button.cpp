/*
 * Turns pointer events into a selection state and carries clicks to a handler. The pointer methods
 * set flags and call Evaluate, which recomputes the state and runs DoStateTransition when it
 * differs. Clicks take a separate path: ExecuteClick finds a handler through FindClickHandler and
 * calls it if it is clickable.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Canvas.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
  auto o = gameObject();
  return interactable && o && o->activeInHierarchy() && EffectiveGroupState(o).interactable;
}

// The order decides: Disabled hides the pointer flags without clearing them. A press dragged off
// the control reads Normal, and Pressed again if the pointer returns before the release.
SelectionState Selectable::Compute() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Awake() {
  state_ = Compute();
  DoStateTransition(state_, true);
}

void Selectable::SetInteractable(bool value) {
  interactable = value;
  Evaluate(false);
}

void Selectable::Evaluate(bool instant, bool always) {
  const auto next = Compute();
  if (next == state_ && !always) return;
  state_ = next;
  DoStateTransition(state_, instant);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  Evaluate(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  Evaluate(false);
}
void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  pointerDown_ = true;
  Evaluate(false);
}
void Selectable::OnPointerUp(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  pointerDown_ = false;
  Evaluate(false);
}

void Button::OnPointerClick() {
  if (!IsClickable()) return;
  onClick();
}

std::shared_ptr<IPointerClickHandler> FindClickHandler(const std::shared_ptr<Object>& object) {
  for (auto o = object; o; o = o->parent()) {
    for (auto& c : o->components()) {
      if (!c->alive() || !c->enabled()) continue;
      // The nearest enabled handler ends the search even when it is not clickable; ExecuteClick
      // then returns false and no ancestor gets the click.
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
