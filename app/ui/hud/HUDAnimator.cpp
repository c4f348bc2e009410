/*
 * Drives the panel's opening and closing through animator triggers. BuildPanelAnimator wires
 * animator and relay together, and the state handler it adds reports the end of closing to the
 * relay's listeners before it decides whether to hide the panel.
 */
#include "ui/hud/HUDAnimator.h"

#include "ui/hud/HUDController.h"
#include "ui/hud/HudOpenState.h"

namespace Varnok {

void HUDAnimator::Awake() { m_animator = GetComponent<engine::ui::Animator>(); }

// Each request replaces a pending opposite one, the HUD controller's too.
void HUDAnimator::AnimateOpening() {
  if (!m_animator) return;
  m_animator->ResetTrigger(kCloseTrigger);
  m_animator->ResetTrigger(HUDController::kCloseTrigger);
  m_animator->SetTrigger(kOpenTrigger);
}

std::shared_ptr<engine::ui::Animator> HUDAnimator::BuildPanelAnimator(const std::shared_ptr<engine::Object>& panel) {
  auto animator = panel->AddComponent<engine::ui::Animator>();
  animator->AddState("Open");
  for (const char* trigger : {HUDController::kCloseTrigger, kCloseTrigger}) animator->AddTransition("", trigger, "Closed");
  for (const char* trigger : {HUDController::kOpenTrigger, kOpenTrigger}) animator->AddTransition("", trigger, "Open");
  // Added after the animator, so that the relay's Awake finds it on this object; with none found,
  // AnimateOpening and AnimateClosing do nothing.
  auto relay = panel->AddComponent<HUDAnimator>();
  animator->onStateEntered += [weak = std::weak_ptr<HUDAnimator>(relay)](const std::string& state) {
    auto r = weak.lock();
    if (!engine::IsAlive(r) || state != "Closed") return;
    r->OnFinishClosingAnimation();
    // Read after the listeners have run: if one of them opened the HUD again, the panel stays
    // active.
    if (!HudOpenState::IsOpen)
      if (auto o = r->gameObject()) o->SetActive(false);
  };
  return animator;
}

void HUDAnimator::AnimateClosing() {
  if (!m_animator) return;
  m_animator->ResetTrigger(kOpenTrigger);
  m_animator->ResetTrigger(HUDController::kOpenTrigger);
  m_animator->SetTrigger(kCloseTrigger);
}

}  // namespace Varnok
