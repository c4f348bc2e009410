#pragma once
// The splash login dialog: pairing, the device sign-in and sign-out.
//
// The skip button closes the dialog (the splash flow then goes on to the viewer scene);
// the pair-device button starts pairing, whose code shows in the code label. A pairing
// that succeeds is stored and signs the device in; so does a stored pairing replayed at
// start (a renewal). Any outcome sets WasSessionRenewHandled, which the splash flow waits
// for. A signed-in dialog relabels skip "Continue" and, after a fresh pairing, closes once
// the user's branding has downloaded. Failures of a fresh pairing or sign-in show in the
// message label; failures of a renewal show nothing. E_OnClosed is raised when the window
// has closed. GvrLogInController is the headset editions' twin, RftLogInDialog the
// desktop headset's.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "accounts/LoginPlugin/LogInData.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "engine/Delegate.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "ui/widgets/AnimatedWindow.h"
#include "ui/widgets/LoadingCircle.h"

namespace Varnok {

class DisplayCodeDialog;
class LoginFailedDialog;

class LogInController : public engine::Component, public SignOutRunner {
 public:
  static constexpr double kSignInTimeout = 120;

  // Set in the scene.
  std::shared_ptr<engine::ui::Button> skipButton;
  std::shared_ptr<engine::ui::Text> skipLabel;
  std::shared_ptr<engine::ui::Button> pairDeviceButton;
  std::shared_ptr<AnimatedWindow> window;
  // Shows the pairing code while a pairing waits.
  std::shared_ptr<engine::ui::Text> codeLabel;
  // Shows what went wrong.
  std::shared_ptr<engine::ui::Text> messageLabel;
  // Optional windows: the pairing code and the failure, in place of the two lines above;
  // the spinner, whose Login bit a sign-in holds until it ends.
  std::shared_ptr<DisplayCodeDialog> codeDialog;
  std::shared_ptr<LoginFailedDialog> failedDialog;
  std::shared_ptr<Varnok::LoadingCircle> loadingCircle;

  engine::Delegate<void()> E_OnClosed;
  engine::Delegate<void(const LogInData&)> E_OnAuthenticated;
  static inline bool WasSessionRenewHandled = false;
  // Both controllers' session-renewal flags.
  static void Reset();

  void Open();
  void Close();
  void Hide();
  void LockLoginButtons();
  void UnlockLoginButtons();
  bool WasOpened() const { return opened_; }
  void ShowErrorPopup(int32_t statusCode, const std::string& errorMessage);

  // The sign-out procedure (UserAuthenticator::SignOutAllAccounts) as a routine of the
  // controller; then skip reads "Skip" again and `onSignedOut` runs.
  void SignOutAllAccounts(std::function<void()> onSignedOut = nullptr) override;

  std::shared_ptr<UserAuthenticator> Authenticator() const { return _authenticator; }
  // Binds the buttons and subscribes to pairing and sign-in; once. The splash flows call it
  // at their set-up, since the dialog's object stays inactive until it opens and a stored
  // pairing is replayed before that.
  void Wire();

  void Start() override;
  void OnDestroy() override;

 protected:
  virtual bool& RenewHandledFlag() { return WasSessionRenewHandled; }
  // The headset window signs in behind a spinner and reports fresh failures.
  virtual bool IsHeadsetWindow() const { return false; }
  // Once paired, the code dialog closes and the window waits for the sign-in behind the
  // spinner, not taking input.
  virtual bool WaitsForSignInWhenPaired() const { return IsHeadsetWindow(); }

 private:
  void OnLogInSuccess(const LogInData& logInData);
  void OnLogInFailed(const LogInData& logInData);
  void OnAuthenticationSuccess();
  void OnAuthenticationFailure(int32_t statusCode, const std::string& errorMessage);
  void SetSkipLabel(const std::string& text);
  void ShowMessage(const std::string& title, const std::string& message);
  static engine::Task<void> CloseWhenDownloaded(std::weak_ptr<LogInController> self);
  // The window usable again and the spinner's Login bit released.
  void IndicateProcessFinished();
  void ShowFailure(const std::string& message);
  static engine::Task<void> SignOutTask(std::weak_ptr<LogInController> self, std::function<void()> onSignedOut);

  bool opened_ = false;
  bool wired_ = false;
  bool _closeOnDownloaded = false;
  std::optional<LogInData> _storedLogInData;
  std::shared_ptr<UserAuthenticator> _authenticator;
  engine::CallbackKey _success, _failed, _cancelled, _code;
};

class GvrLogInController : public LogInController {
 public:
  static inline bool WasSessionRenewHandled = false;

 protected:
  bool& RenewHandledFlag() override { return WasSessionRenewHandled; }
  bool IsHeadsetWindow() const override { return true; }
};

// The desktop headset edition's splash dialog: pairing by code, the device sign-in and
// sign-out as the phone's login dialog runs them, with a renewal flag of its own that the
// edition's splash flow waits for.
class RftLogInDialog : public LogInController {
 public:
  static inline bool WasSessionRenewHandled = false;

 protected:
  bool& RenewHandledFlag() override { return WasSessionRenewHandled; }
  bool WaitsForSignInWhenPaired() const override { return true; }
};

}  // namespace Varnok
