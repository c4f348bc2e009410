/*
 * Turns button clicks into answer events and then closes the dialog, either directly or through an
 * animation. Both buttons meet in Answer, so the shared event and the closing happen the same way
 * for each.
 */
#include "ui/widgets/YesNoDialogBox.h"

#include "foundation/Extensions/ActionExtentions.h"

namespace Varnok {

void YesNoDialogBox::Awake() {
  if (!WindowOpenAnimation.empty() || !WindowCloseAnimation.empty()) {
    animator = GetComponent<engine::ui::Animator>();
    if (!animator) animator = AddComponent<engine::ui::Animator>();
  }
  // Keeps a repeated Awake from subscribing the handlers twice, which would raise each answer
  // twice.
  if (wired_) return;
  wired_ = true;
  if (yesButton) yesButton->onClick += engine::Bind(this, &YesNoDialogBox::OnButtonYesClicked);
  if (noButton) noButton->onClick += engine::Bind(this, &YesNoDialogBox::OnButtonNoClicked);
}

void YesNoDialogBox::ShowWindow() {
  if (auto o = gameObject()) o->SetActive(true);
  if (!WindowOpenAnimation.empty() && animator) animator->Play(WindowOpenAnimation);
}

void YesNoDialogBox::CloseWindow() {
  // Deactivated before the events, so a handler that calls ShowWindow leaves the dialog open.
  if (auto o = gameObject()) o->SetActive(false);
  ActionExtentions::InvokeIfNotNull(OnWindowClose);
  ActionExtentions::InvokeIfNotNull(OnWindowCloseEvent);
}

void YesNoDialogBox::OnButtonYesClicked() {
  ActionExtentions::InvokeIfNotNull(OnYesButtonClicked);
  Answer(true);
}

void YesNoDialogBox::OnButtonNoClicked() {
  ActionExtentions::InvokeIfNotNull(OnNoButtonClicked);
  Answer(false);
}

void YesNoDialogBox::Answer(bool answer) {
  ActionExtentions::InvokeIfNotNull(OnAnyButtonClicked, answer);
  // Without an animator the dialog closes at once, even if a clip is named.
  if (!WindowCloseAnimation.empty() && animator)
    animator->Play(WindowCloseAnimation);  // the clip calls CloseWindow at its end
  else
    CloseWindow();
}

}  // namespace Varnok
