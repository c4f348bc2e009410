/*
 * Insets a stretched rect by the unsafe screen margins, and reapplies when the safe area or the
 * screen size differs from the remembered values.
 */
#include "ui/menus/SafeAreaCanvas.h"

#include "engine/Screen.h"
#include "engine/ui/RectTransform.h"

namespace Varnok {

void SafeAreaCanvas::Awake() {
  if (parentRectTransform) return;
  if (auto o = gameObject(); o && o->parent()) parentRectTransform = engine::ui::RectTransform::Of(o->parent());
}

void SafeAreaCanvas::ApplySafeArea() {
  const engine::Rect area = engine::Screen::safeArea();
  const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
  auto rect = engine::ui::RectTransform::Of(gameObject());
  // Returns before the values are remembered, so Update keeps trying while they differ.
  if (!rect || W <= 0 || H <= 0) return;
  const float parentWidth = parentRectTransform ? parentRectTransform->Size().x : W;
  const float s = parentWidth / W;
  // Offsets run from the top-left corner, y down, as the safe area's pixels do.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->offsetMin = {area.x * s, area.y * s};
  // The far edges are inset by negative offsets. On a 1000 x 2000 screen with a parent 500 wide, s
  // is 0.5; a safe area from y = 100 with height 1800 gives offsets of 50 and -50.
  rect->offsetMax = {-(W - (area.width + area.x)) * s, -(H - (area.height + area.y)) * s};
  lastSafeArea = area;
  m_width = engine::Screen::width();
  m_height = engine::Screen::height();
}

void SafeAreaCanvas::Update() {
  if (engine::Screen::safeArea() != lastSafeArea || engine::Screen::width() != m_width ||
      engine::Screen::height() != m_height)
    ApplySafeArea();
}

}  // namespace Varnok
