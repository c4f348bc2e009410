/*
 * Answers questions about an object by walking from it up through its parents: which canvas holds
 * it, which scale factor applies and what its canvas groups add up to. Results are computed on
 * each call, so they follow the current tree and screen size.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Screen.h"

namespace engine::ui {

std::shared_ptr<Canvas> Canvas::Of(const std::shared_ptr<Object>& object) {
  for (auto o = object; o; o = o->parent())
    if (auto c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

float CanvasScaler::ScaleFactor() const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A zero reference would divide by zero and a zero screen size would reach log2, so the factor
  // falls back to 1.
  if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const float rw = w / referenceResolution.x, rh = h / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(rw, rh);
    case ScreenMatchMode::Shrink: return std::max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      // Blending the logarithms keeps the factor fair between the two ratios: a screen
      // twice as wide and half as high as the reference gives 1 at the half-way match.
      const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      // With rw 2, rh 1 and t 0.5 this is 2^0.5, about 1.41; t 0 gives rw and t 1 gives rh.
      return std::pow(2.0f, std::log2(rw) * (1 - t) + std::log2(rh) * t);
    }
  }
}

float CanvasScaler::For(const std::shared_ptr<Object>& object) {
  for (auto o = object; o; o = o->parent()) {
    auto canvas = o->GetComponent<Canvas>();
    if (!canvas) continue;
    if (canvas->IsWorldSpace()) return 1;
    auto scaler = o->GetComponent<CanvasScaler>();
    // A canvas without an enabled scaler does not end the walk; one further up can still supply
    // the factor.
    if (scaler && scaler->enabled()) return scaler->ScaleFactor();
  }
  return 1;
}

GroupState EffectiveGroupState(const std::shared_ptr<Object>& object) {
  GroupState s;
  for (auto o = object; o; o = o->parent()) {
    bool stop = false;
    for (auto& g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Checked after the inner loop, so every enabled group on this object counts before the walk
    // stops.
    if (stop) break;
  }
  return s;
}

}  // namespace engine::ui
