/*
 * Opens and closes a notice window by firing triggers on its animator.
 */
#include "viewer/local/CardboardOffWindow.h"

#include "engine/ui/Animator.h"
#include "input/InputManagement/InputManager.h"

namespace Varnok {

void CardboardOffWindow::Start() {
  windowAnimator = GetComponent<engine::ui::Animator>();
  if (!InputManagement::InputManager::CBD_VRMode) gameObject()->SetActive(false);
}

void CardboardOffWindow::Open() {
  gameObject()->SetActive(true);
  // Looked up here too, so the opening plays even if Start has not filled the pointer yet; Close
  // relies on it being set.
  if (!windowAnimator) windowAnimator = GetComponent<engine::ui::Animator>();
  if (windowAnimator) windowAnimator->SetTrigger(windowOpenTrigger);
}

void CardboardOffWindow::Close() {
  if (windowAnimator) windowAnimator->SetTrigger(windowCloseTrigger);
}

}  // namespace Varnok
