#pragma once
// The splash login dialog. Its window holds the skip button, which closes the dialog (the
// splash flow then goes on to the viewer scene), and the pair-device button, which starts
// pairing (nothing yet: pairing arrives with the accounts subsystem). E_OnClosed is raised
// when the window has closed. GvrLogInController is the headset editions' twin.
#include <memory>

#include "engine/Delegate.h"
#include "engine/ui/Button.h"
#include "ui/widgets/AnimatedWindow.h"

namespace Varnok {

class LogInController : public engine::Component {
 public:
  // Set in the scene.
  std::shared_ptr<engine::ui::Button> skipButton;
  std::shared_ptr<engine::ui::Button> pairDeviceButton;
  std::shared_ptr<AnimatedWindow> window;

  engine::Delegate<void()> E_OnClosed;
  static inline bool WasSessionRenewHandled = false;
  // Both controllers' session-renewal flags.
  static void Reset();

  void Open();
  void Close();
  void Hide();
  void LockLoginButtons();
  void UnlockLoginButtons();
  bool WasOpened() const { return opened_; }

  void Start() override;

 private:
  void Wire();
  bool opened_ = false;
  bool wired_ = false;
};

class GvrLogInController : public LogInController {
 public:
  static inline bool WasSessionRenewHandled = false;
};

}  // namespace Varnok
