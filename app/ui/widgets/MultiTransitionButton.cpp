#include "ui/widgets/MultiTransitionButton.h"

#include "ui/menus/HUDSettingsMenuController.h"

namespace Varnok {

void MultiTransitionButton::DoStateTransition(engine::ui::SelectionState state, bool) {
  auto o = gameObject();
  if (!o || !o->activeInHierarchy()) return;
  for (auto& g : m_graphics) g.SetState(static_cast<int>(state));
}

namespace {
void RepaintMenuOf(const std::shared_ptr<engine::Object>& button) {
  auto parent = button ? button->parent() : nullptr;
  if (!parent) return;
  if (auto menu = parent->GetComponent<HUDSettingsMenuController>(); engine::IsAlive(menu)) menu->Repaint();
}
}  // namespace

void MultiTransitionButton::OnEnable() { RepaintMenuOf(gameObject()); }

void MultiTransitionButton::OnDisable() { RepaintMenuOf(gameObject()); }

}  // namespace Varnok
