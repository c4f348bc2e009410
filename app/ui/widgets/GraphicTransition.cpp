/*
 * SetState looks up the entry for a state and starts its effects, while TweenColor eases the
 * graphic's color and tint fields independently. Each field has its own stored tween, so a new
 * tween replaces the old one instead of competing with it. The first call must find the graphic in
 * its resting colour, because that is the colour later states return to.
 */
#include "ui/widgets/GraphicTransition.h"

namespace Varnok {

bool ColorsEqual(const engine::Color& a, const engine::Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

std::shared_ptr<engine::ui::Tween> TweenColor(const std::shared_ptr<engine::ui::Graphic>& graphic,
                                              engine::Color engine::ui::Graphic::*field, engine::Color target,
                                              float seconds, std::shared_ptr<engine::ui::Tween> previous) {
  // Killing the old tween before reading the current colour lets the new one continue from what is
  // on screen, without a jump.
  if (previous) previous->Kill();
  if (seconds <= 0) {
    (*graphic).*field = target;
    return nullptr;
  }
  const engine::Color from = (*graphic).*field;
  std::weak_ptr<engine::ui::Graphic> weak = graphic;
  auto t = std::make_shared<float>(0.0f);
  return engine::ui::Tween::To(
      graphic, [t] { return *t; },
      [t, weak, field, from, target](float v) {
        *t = v;
        if (auto g = weak.lock())
          (*g).*field = {from.r + (target.r - from.r) * v, from.g + (target.g - from.g) * v,
                         from.b + (target.b - from.b) * v, from.a + (target.a - from.a) * v};
      },
      1.0f, seconds);
}

void GraphicTransition::SetState(int state) {
  if (state < 0 || state > 4) return;
  if (!m_isInitialized && Graphic) {
    m_baseColor = Graphic->color;
    m_isInitialized = true;
  }
  const size_t i = static_cast<size_t>(state);
  if (UseSpriteSwap() && i < Sprites.size() && !Sprites[i].empty())
    if (auto image = std::dynamic_pointer_cast<engine::ui::Image>(Graphic)) image->overrideSprite = Sprites[i];
  if (UseColorTransition() && i < ColorTransitions.size() && Graphic) {
    const auto& entry = ColorTransitions[i];
    if (entry.Transitions & ColorTransitions_Swap)
      colorTween_ = TweenColor(Graphic, &engine::ui::Graphic::color, entry.SwapColor, ColorSwapTime, colorTween_);
    else if (!ColorsEqual(Graphic->color, m_baseColor))
      colorTween_ = TweenColor(Graphic, &engine::ui::Graphic::color, m_baseColor, ColorSwapTime, colorTween_);
    // Without the tint flag the tint eases to white, so that of an earlier state does not linger.
    const engine::Color tint = (entry.Transitions & ColorTransitions_Tint) ? entry.TintColor : engine::Color{1, 1, 1, 1};
    tintTween_ = TweenColor(Graphic, &engine::ui::Graphic::tint, tint, ColorTintTime, tintTween_);
  }
  if (UseAnimation() && Animator && Animator->isActiveAndEnabled() && Animator->hasController() &&
      !AnimationTriggers[i].empty()) {
    // Triggers 0 to 3 are cleared first so that one still pending does not fire alongside the new
    // one.
    for (size_t k = 0; k < 4; ++k) Animator->ResetTrigger(AnimationTriggers[k]);
    Animator->SetTrigger(AnimationTriggers[i]);
  }
}

}  // namespace Varnok
