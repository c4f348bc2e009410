/*
 * A selection state serves as one index into the graphics, the tint colours and the animator
 * triggers, so the arrays must keep the order of SelectionState. The button's own transition runs
 * after those of its graphics. Enabling and disabling take a separate path, which only repaints
 * the menu.
 */
#include "ui/widgets/MultiTransitionButton.h"

#include "ui/menus/HUDSettingsMenuController.h"

namespace Varnok {

void MultiTransitionButton::DoStateTransition(engine::ui::SelectionState state, bool instant) {
  auto o = gameObject();
  if (!o || !o->activeInHierarchy()) return;
  const int index = static_cast<int>(state);
  for (auto& g : m_graphics) g.SetState(index);
  switch (transition) {
    case Transition::None:
      break;
    // Pressed, index 2, tints to 0.78 grey over 0.1 s by default; an instant change passes a
    // duration of 0.
    case Transition::ColorTint:
      if (targetGraphic)
        m_tintTween = TweenColor(targetGraphic, &engine::ui::Graphic::tint, colors[index], instant ? 0 : fadeDuration,
                                 m_tintTween);
      break;
    case Transition::SpriteSwap:
      if (auto image = GetComponent<engine::ui::Image>()) image->overrideSprite.clear();
      break;
    case Transition::Animation:
      // An empty trigger name leaves the animator as it is for that state.
      if (engine::IsAlive(animator) && animator->isActiveAndEnabled() && animator->hasController() &&
          !animationTriggers[index].empty()) {
        for (int reset : {0, 2, 1, 4}) animator->ResetTrigger(animationTriggers[reset]);
        animator->SetTrigger(animationTriggers[index]);
      }
      break;
  }
}

namespace {
void RepaintMenuOf(const std::shared_ptr<engine::Object>& button) {
  // Only the direct parent is searched; a button with no parent or no live menu there repaints
  // nothing.
  auto parent = button ? button->parent() : nullptr;
  if (!parent) return;
  if (auto menu = parent->GetComponent<HUDSettingsMenuController>(); engine::IsAlive(menu)) menu->Repaint();
}
}  // namespace

void MultiTransitionButton::OnEnable() { RepaintMenuOf(gameObject()); }

void MultiTransitionButton::OnDisable() { RepaintMenuOf(gameObject()); }

}  // namespace Varnok
