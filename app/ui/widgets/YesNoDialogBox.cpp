#include "ui/widgets/YesNoDialogBox.h"

namespace Varnok {

void YesNoDialogBox::Awake() {
  if (wired_) return;
  wired_ = true;
  if (yesButton) yesButton->onClick += engine::Bind(this, &YesNoDialogBox::OnButtonYesClicked);
  if (noButton) noButton->onClick += engine::Bind(this, &YesNoDialogBox::OnButtonNoClicked);
}

void YesNoDialogBox::ShowWindow() {
  if (auto o = gameObject()) o->SetActive(true);
}

void YesNoDialogBox::CloseWindow() {
  if (auto o = gameObject()) o->SetActive(false);
  OnWindowClose();
}

void YesNoDialogBox::OnButtonYesClicked() {
  OnYesButtonClicked();
  Answer(true);
}

void YesNoDialogBox::OnButtonNoClicked() {
  OnNoButtonClicked();
  Answer(false);
}

void YesNoDialogBox::Answer(bool answer) {
  OnAnyButtonClicked(answer);
  CloseWindow();
}

}  // namespace Varnok
