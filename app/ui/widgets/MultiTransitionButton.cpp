#include "ui/widgets/MultiTransitionButton.h"

namespace Varnok {

void MultiTransitionButton::DoStateTransition(engine::ui::SelectionState state, bool) {
  auto o = gameObject();
  if (!o || !o->activeInHierarchy()) return;
  for (auto& g : m_graphics) g.SetState(static_cast<int>(state));
}

}  // namespace Varnok
