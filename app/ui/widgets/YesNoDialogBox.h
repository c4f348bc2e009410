#pragma once
// A two-button question. ShowWindow activates it (and plays its open clip when one is
// set). The yes and no buttons raise their own event, then OnAnyButtonClicked with the
// answer; then the close clip plays (it calls CloseWindow at its end) or, without one, the
// dialog closes in the same call: CloseWindow deactivates it and raises OnWindowClose,
// then OnWindowCloseEvent. Subscribers stay subscribed after the dialog closes.
// Main thread only.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"

namespace Varnok {

class YesNoDialogBox : public engine::Component {
 public:
  // Set in the scene.
  std::shared_ptr<engine::ui::Button> yesButton;
  std::shared_ptr<engine::ui::Button> noButton;
  // Optional clips, by the animator state that plays them; empty for none.
  std::string WindowOpenAnimation;
  std::string WindowCloseAnimation;

  engine::Delegate<void()> OnYesButtonClicked;
  engine::Delegate<void()> OnNoButtonClicked;
  engine::Delegate<void(bool)> OnAnyButtonClicked;
  engine::Delegate<void()> OnWindowClose;
  engine::Delegate<void()> OnWindowCloseEvent;  // bound in the scene

  void ShowWindow();
  void CloseWindow();
  void OnButtonYesClicked();
  void OnButtonNoClicked();

  void Awake() override;

 private:
  void Answer(bool answer);
  std::shared_ptr<engine::ui::Animator> animator;
  bool wired_ = false;
};

}  // namespace Varnok
