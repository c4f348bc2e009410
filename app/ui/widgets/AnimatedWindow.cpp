/*
 * Turns open, close and hide requests into animator triggers and completes a close when the relay
 * reports the end of the animation. isOpened_ decides whether a request applies, and ishidden
 * tells the end handler, which both animations reach, whether to deactivate the window.
 */
#include "ui/widgets/AnimatedWindow.h"

#include "engine/Timeline.h"

namespace Varnok {

void AnimatedWindow::EnsureInitialization() {
  if (isInitialized) return;
  isInitialized = true;
  animator = GetComponent<engine::ui::Animator>();
  animationEvent = GetComponent<AnimationEvent>();
  canvasGroup = GetComponent<engine::ui::CanvasGroup>();
  if (animationEvent) animationEvent->Subscribe("close", engine::Bind(this, &AnimatedWindow::OnCloseEvent));
}

void AnimatedWindow::Trigger(const char* name) {
  if (engine::Timeline::running()) engine::Timeline::Mark("window " + gameObject()->name() + " " + name);
  if (animator && animationEvent) {
    animator->SetTrigger(name);
  } else if (std::string(name) != "open") {
    OnCloseEvent();  // no animation to wait for
  }
}

void AnimatedWindow::Open() {
  EnsureInitialization();
  if (isOpened_) return;
  isOpened_ = true;
  ishidden = false;
  if (canvasGroup) canvasGroup->interactable = true;
  if (auto o = gameObject()) o->SetActive(true);
  Trigger("open");
}

void AnimatedWindow::Close() {
  EnsureInitialization();
  if (!isOpened_) return;
  isOpened_ = false;
  ishidden = false;
  if (canvasGroup) canvasGroup->interactable = false;
  Trigger("close");
}

void AnimatedWindow::Hide() {
  EnsureInitialization();
  if (!isOpened_) return;
  isOpened_ = false;
  // Set before the trigger: without an animator or relay, Trigger calls OnCloseEvent at once, and
  // that must already see the hide to leave the object active.
  ishidden = true;
  if (canvasGroup) canvasGroup->interactable = false;
  Trigger("hide");
}

void AnimatedWindow::OnCloseEvent() {
  if (ishidden) return;
  // Deactivated before Closed is raised, so a subscriber that calls Open again from its handler
  // ends with an active window.
  if (auto o = gameObject()) o->SetActive(false);
  if (engine::Timeline::running()) engine::Timeline::Mark("window " + gameObject()->name() + " closed");
  Closed();
}

void AnimatedWindow::Enable() {
  EnsureInitialization();
  if (canvasGroup) canvasGroup->interactable = true;
}

void AnimatedWindow::Disable() {
  EnsureInitialization();
  if (canvasGroup) canvasGroup->interactable = false;
}

}  // namespace Varnok
