/*
 * Turns button state transitions and rect size changes into delegates that other components can
 * subscribe to. Each source keeps the last reported value and compares against it before raising
 * its event.
 */
#include "ui/widgets/SelectableEvents.h"

namespace Varnok {

void CustomButton::Awake() {
  engine::ui::Button::Awake();
  m_isInteractable = IsInteractable();
}

void CustomButton::DoStateTransition(engine::ui::SelectionState state, bool instant) {
  engine::ui::Button::DoStateTransition(state, instant);
  const bool disabled = state == engine::ui::SelectionState::Disabled;
  // Normal to Disabled raises false, Disabled to Normal raises true, and Normal to Highlighted
  // raises nothing because the flag is already true.
  if (disabled || !m_isInteractable) {
    m_isInteractable = !disabled;
    E_InteractabilityChanged(m_isInteractable);
  }
}

void CustomButtonEvents::Awake() {
  auto button = GetComponent<CustomButton>();
  if (!button) return;
  std::weak_ptr<CustomButtonEvents> self = std::static_pointer_cast<CustomButtonEvents>(shared_from_this());
  button->E_InteractabilityChanged += [self](bool interactable) {
    if (auto s = self.lock(); engine::IsAlive(s)) s->E_InteractabilityChanged(interactable);
  };
}

void RectTransformEvents::Awake() {
  m_rectTransform = engine::ui::RectTransform::Of(gameObject());
  const auto r = m_rectTransform->LocalRect();
  // Recorded here so that the initial size is not reported as a change.
  lastSize_ = {r.width, r.height};
}

void RectTransformEvents::LateUpdate() {
  if (!m_rectTransform) return;
  const auto r = m_rectTransform->LocalRect();
  const glm::vec2 size{r.width, r.height};
  if (size == lastSize_) return;
  // Stored before the event, so a handler that resizes the rect again gets that change reported on
  // the next frame.
  lastSize_ = size;
  E_DimensionsChanged(size);
}

}  // namespace Varnok
