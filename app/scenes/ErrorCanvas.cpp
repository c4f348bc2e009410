/*
 * Builds the error canvas with its failure window and controller, and can hold it back while
 * another object shows. In that case `HiddenWhileShown` checks the other object on each update and
 * switches a canvas group.
 */
#include "scenes/ErrorCanvas.h"

#include "accounts/LoginScreen/LoginDialogs.h"
#include "scenes/LoginDialog.h"

namespace scenes {
namespace {
// Keeps a canvas out of sight and out of reach while another object shows.
struct HiddenWhileShown : engine::Component {
  // Does not keep the other object alive; once it is gone, the canvas shows.
  std::weak_ptr<Object> other;
  std::shared_ptr<ui::CanvasGroup> group;
  void Update() override {
    auto o = other.lock();
    const bool hidden = o && o->activeInHierarchy();
    group->alpha = hidden ? 0.0f : 1.0f;
    group->interactable = group->blocksRaycasts = !hidden;
  }
};
}  // namespace

void AddErrorCanvas(const std::shared_ptr<Object>& head, const std::shared_ptr<Object>& heldBy) {
  auto canvasObject = FullScreen("ErrorCanvas", nullptr);
  canvasObject->AddComponent<ui::Canvas>()->sortingOrder = 110;
  AddPhoneScaler(canvasObject);
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  auto controller = canvasObject->AddComponent<Varnok::ErrorCanvasController>();
  controller->LoginFailedDialog = AddFailureWindow("ErrorDialog", canvasObject);
  controller->headTransform = head;
  if (heldBy) {
    auto hold = canvasObject->AddComponent<HiddenWhileShown>();
    hold->other = heldBy;
    hold->group = canvasObject->AddComponent<ui::CanvasGroup>();
    // Applies the state at once instead of waiting for the first regular update.
    hold->Update();
  }
}

}  // namespace scenes
