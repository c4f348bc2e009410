#pragma once
// A two-button question. ShowWindow activates it; the yes and no buttons raise their own
// event, then OnAnyButtonClicked with the answer, then close the dialog (deactivate it and
// raise OnWindowClose). Without window animations the close follows in the same call.
// Subscribers stay subscribed after the dialog closes.
#include <memory>

#include "engine/Delegate.h"
#include "engine/ui/Button.h"

namespace Varnok {

class YesNoDialogBox : public engine::Component {
 public:
  // Set in the scene.
  std::shared_ptr<engine::ui::Button> yesButton;
  std::shared_ptr<engine::ui::Button> noButton;

  engine::Delegate<void()> OnYesButtonClicked;
  engine::Delegate<void()> OnNoButtonClicked;
  engine::Delegate<void(bool)> OnAnyButtonClicked;
  engine::Delegate<void()> OnWindowClose;

  void ShowWindow();
  void CloseWindow();
  void OnButtonYesClicked();
  void OnButtonNoClicked();

  void Awake() override;

 private:
  void Answer(bool answer);
  bool wired_ = false;
};

}  // namespace Varnok
