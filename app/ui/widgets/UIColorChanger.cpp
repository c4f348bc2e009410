/*
 * Keeps the control's condition as a set of bits and recomputes the colour after every change.
 * Pointer handlers set and clear Highlighted and Pressed, and the button variant adds Disabled.
 * The object under the current press is shared by all changers, so each can judge whether a
 * pointer entering it belongs to that press.
 */
#include "ui/widgets/UIColorChanger.h"

namespace Varnok {

void UIColorChanger::Awake() {
  m_graphic = GetComponent<engine::ui::Graphic>();
  if (m_graphic) m_initialColor = m_graphic->color;
  if (!m_selectableEvents) return;
  std::weak_ptr<UIColorChanger> self = std::static_pointer_cast<UIColorChanger>(shared_from_this());
  // Gives a strong reference for the length of a handler, or null once the component is gone, so
  // late events do nothing.
  auto live = [self] {
    auto s = self.lock();
    return engine::IsAlive(s) ? s : nullptr;
  };
  m_selectableEvents->E_PointerDown += [live](engine::ui::PointerEventData& d) {
    if (auto s = live()) {
      m_pressedObject = d.pointerPressRaycast.gameObject;
      s->SetState(Pressed);
    }
  };
  m_selectableEvents->E_PointerUp += [live](engine::ui::PointerEventData&) {
    if (auto s = live()) {
      m_pressedObject.reset();
      s->UnsetState(Pressed);
    }
  };
  m_selectableEvents->E_PointerEnter += [live](engine::ui::PointerEventData&) {
    auto s = live();
    if (!s) return;
    // With no press, or once the pressed object is destroyed, the lock is empty and entering
    // highlights as usual.
    if (auto pressed = m_pressedObject.lock()) {
      auto me = s->gameObject();
      const bool related = pressed == me || pressed == me->parent() || (pressed->parent() == me->parent());
      if (!related) return;
    }
    s->SetState(Highlighted);
  };
  m_selectableEvents->E_PointerExit += [live](engine::ui::PointerEventData&) {
    if (auto s = live()) s->UnsetState(Highlighted);
  };
}

void UIColorChanger::SetState(int states) {
  m_currentStates |= states;
  UpdateColor();
}

void UIColorChanger::UnsetState(int states) {
  m_currentStates &= ~states;
  UpdateColor();
}

void UIColorChanger::UpdateColor() {
  if (!m_graphic) return;
  const bool lit = (m_currentStates & (Highlighted | Pressed)) != 0;
  // Highlighted and Pressed make 3; releasing leaves 1, still lit. Disabling makes 5, which shows
  // the initial colour, and enabling returns to 1, lit again.
  m_graphic->color = (m_currentStates & Disabled) || !lit ? m_initialColor : AlternativeColor;
}

void ButtonElementColorChanger::Awake() {
  UIColorChanger::Awake();
  // With other event sources only the pointer behaviour applies.
  auto events = std::dynamic_pointer_cast<CustomButtonEvents>(m_selectableEvents);
  if (!events) return;
  std::weak_ptr<UIColorChanger> self = std::static_pointer_cast<UIColorChanger>(shared_from_this());
  events->E_InteractabilityChanged += [self](bool interactable) {
    auto s = self.lock();
    if (!engine::IsAlive(s)) return;
    if (interactable)
      s->UnsetState(Disabled);
    else
      s->SetState(Disabled);
  };
}

}  // namespace Varnok
