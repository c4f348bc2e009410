#include "ui/hud/HUDAnimator.h"

namespace Varnok {

void HUDAnimator::Awake() { m_animator = GetComponent<engine::ui::Animator>(); }

void HUDAnimator::AnimateOpening() {
  if (m_animator) m_animator->SetTrigger(kOpenTrigger);
}

void HUDAnimator::AnimateClosing() {
  if (m_animator) m_animator->SetTrigger(kCloseTrigger);
}

}  // namespace Varnok
