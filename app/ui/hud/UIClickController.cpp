/*
 * The first click sets a flag and starts a timer; a click that finds the flag still set clears
 * both and toggles the HUD, so a third quick click begins a new pair.
 */
#include "ui/hud/UIClickController.h"

#include "engine/Wait.h"
#include "ui/hud/HUDController.h"

namespace Varnok {

void UIClickController::OnPointerClick() {
  if (!tapped) {
    tapped = true;
    m_timer = StartCoroutine(ClearTap());
    return;
  }
  tapped = false;
  if (m_timer) StopCoroutine(m_timer);
  m_timer.reset();
  auto hud = s_hud.lock();
  if (!engine::IsAlive(hud)) {
    hud = engine::FindObjectOfType<HUDController>();
    s_hud = hud;
  }
  if (engine::IsAlive(hud)) hud->ToggleHUD();
}

engine::Routine UIClickController::ClearTap() {
  // Held weakly across the wait, so a pending timer does not keep the component alive.
  std::weak_ptr<engine::Component> weak = weak_from_this();
  co_await engine::WaitSeconds{kDoubleClickSeconds};
  if (auto self = std::static_pointer_cast<UIClickController>(weak.lock()); engine::IsAlive(self)) self->tapped = false;
}

}  // namespace Varnok
