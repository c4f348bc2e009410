#include "ui/widgets/AnimatedWindow.h"

namespace Varnok {

std::shared_ptr<engine::ui::CanvasGroup> AnimatedWindow::Group() {
  auto o = gameObject();
  if (!o) return nullptr;
  if (auto g = o->GetComponent<engine::ui::CanvasGroup>()) return g;
  return o->AddComponent<engine::ui::CanvasGroup>();
}

void AnimatedWindow::Open() {
  if (isOpened_) return;
  isOpened_ = true;
  ishidden_ = false;
  if (auto g = Group()) g->interactable = true;
  if (auto o = gameObject()) o->SetActive(true);
}

void AnimatedWindow::Close() {
  if (!isOpened_) return;
  isOpened_ = false;
  ishidden_ = false;
  if (auto g = Group()) g->interactable = false;
  if (auto o = gameObject()) o->SetActive(false);
  Closed();
}

void AnimatedWindow::Hide() {
  if (!isOpened_) return;
  isOpened_ = false;
  ishidden_ = true;
  if (auto g = Group()) g->interactable = false;
}

void AnimatedWindow::Enable() {
  if (auto g = Group()) g->interactable = true;
}

void AnimatedWindow::Disable() {
  if (auto g = Group()) g->interactable = false;
}

}  // namespace Varnok
