/*
 * Turns pairing results into a device sign-in, and the sign-in's outcome into window, label and
 * spinner state. Wire must run first; from then on a successful pairing goes through
 * OnLogInSuccess to the authenticator, which answers through OnAuthenticationSuccess or
 * OnAuthenticationFailure. _storedLogInData links the two steps: its IsSessionRenew decides
 * whether the outcome is treated as a fresh pairing or a replayed one. The scene members may be
 * null and are tested before use.
 */
#include "accounts/LoginScreen/LogInController.h"

#include "accounts/LoginPlugin/AccountsServices.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "engine/Engine.h"

namespace Varnok {

// Each subclass declares its own flag, which hides the base's, so clearing one leaves the others
// untouched.
void LogInController::Reset() {
  WasSessionRenewHandled = false;
  GvrLogInController::WasSessionRenewHandled = false;
  RftLogInDialog::WasSessionRenewHandled = false;
}

void LogInController::Start() { Wire(); }

void LogInController::Wire() {
  // Start and Open both call this; a second pass would subscribe the handlers again and run them
  // twice per event.
  if (wired_) return;
  wired_ = true;
  if (skipButton) skipButton->onClick += engine::Bind(this, &LogInController::Close);
  if (pairDeviceButton) pairDeviceButton->onClick += [] { PairDeviceController::PairDevice(); };
  auto self = engine::WeakSelf(this);
  if (window)
    window->Closed += [self] {
      if (auto s = engine::Live(self)) s->E_OnClosed();
    };

  _authenticator = std::make_shared<UserAuthenticator>(kSignInTimeout);
  _authenticator->AuthenticationSucceeded += [self] {
    if (auto s = engine::Live(self)) s->OnAuthenticationSuccess();
  };
  _authenticator->AuthenticationFailed += [self](int32_t code, const std::string& message) {
    if (auto s = engine::Live(self)) s->OnAuthenticationFailure(code, message);
  };

  // These events are static and can outlive the controller: the handlers hold it weakly, and the
  // keys are kept so OnDestroy can remove them.
  _success = PairDeviceController::E_OnLoginSuccess.Add([self](const LogInData& data) {
    if (auto s = engine::Live(self)) s->OnLogInSuccess(data);
  });
  _failed = PairDeviceController::E_OnLoginFailed.Add([self](const LogInData& data) {
    if (auto s = engine::Live(self)) s->OnLogInFailed(data);
  });
  _cancelled = PairDeviceController::E_OnLoginCancelled.Add([self] {
    if (auto s = engine::Live(self); s && s->codeLabel) s->codeLabel->text.clear();
  });
  _code = PairDeviceController::E_PairingCodeReceived.Add([self](const std::string& code) {
    auto s = engine::Live(self);
    if (!s) return;
    if (s->codeDialog)
      s->codeDialog->Show(code);
    else if (s->codeLabel)
      s->codeLabel->text = "Your pairing code: " + code;
  });
  if (codeDialog) codeDialog->E_OnCancel += [] { PairDeviceController::CancelPairing(); };
  // Undoes the Disable that a failed pairing or sign-in applies while the failure dialog is up.
  if (failedDialog)
    failedDialog->Closed += [self] {
      if (auto s = engine::Live(self); s && s->window) s->window->Enable();
    };
}

void LogInController::ShowFailure(const std::string& message) {
  if (codeLabel) codeLabel->text.clear();
  if (failedDialog) {
    failedDialog->Show(message, true);
    return;
  }
  ShowMessage("Pairing failed", message);
}

void LogInController::IndicateProcessFinished() {
  if (window) window->Enable();
  if (loadingCircle) loadingCircle->RemoveLock(LoadingCircle::Login);
}

void LogInController::OnDestroy() {
  PairDeviceController::E_OnLoginSuccess.Remove(_success);
  PairDeviceController::E_OnLoginFailed.Remove(_failed);
  PairDeviceController::E_OnLoginCancelled.Remove(_cancelled);
  PairDeviceController::E_PairingCodeReceived.Remove(_code);
  // Ends a running sign-in, unless someone still holds a pointer obtained from Authenticator().
  _authenticator.reset();
}

void LogInController::Open() {
  Wire();
  opened_ = true;
  if (window) window->Open();
}

void LogInController::Close() {
  if (window) window->Close();
}

void LogInController::Hide() {
  if (window) window->Hide();
}

void LogInController::LockLoginButtons() {
  if (skipButton) skipButton->interactable = false;
  if (pairDeviceButton) pairDeviceButton->interactable = false;
}

void LogInController::UnlockLoginButtons() {
  if (skipButton) skipButton->interactable = true;
  if (pairDeviceButton) pairDeviceButton->interactable = true;
}

void LogInController::SetSkipLabel(const std::string& text) {
  if (skipLabel) skipLabel->text = text;
}

void LogInController::ShowMessage(const std::string& title, const std::string& message) {
  if (messageLabel) messageLabel->text = title + ": " + message;
}

void LogInController::ShowErrorPopup(int32_t, const std::string& errorMessage) {
  if (failedDialog) {
    failedDialog->Show(errorMessage, false);
    return;
  }
  ShowMessage("Request failed", errorMessage);
}

void LogInController::OnLogInSuccess(const LogInData& logInData) {
  if (!logInData.IsSessionRenew) LogInData::SaveInPrefs(logInData);
  // Set before Authenticate, because the outcome handlers read IsSessionRenew from it.
  _storedLogInData = logInData;
  if (_authenticator)
    _authenticator->Authenticate(std::make_shared<DeviceAuthRequest>(logInData.PrimaryCredential.value_or("")));
  // A stored pairing can be replayed before the dialog has opened; then no spinner lock is taken.
  if (WaitsForSignInWhenPaired() && opened_) {
    if (codeDialog) codeDialog->Close();
    if (window) window->Disable();
    if (loadingCircle) loadingCircle->RunForProcess(LoadingCircle::Login);
  }
}

void LogInController::OnLogInFailed(const LogInData& logInData) {
  // Comes ahead of the renewal return, since the splash flow waits for this flag whatever the
  // outcome.
  RenewHandledFlag() = true;
  if (logInData.IsSessionRenew) return;
  ShowFailure(logInData.Error.value_or(""));
  // Needs failedDialog too: its Closed handler is what enables the window again.
  if (window && failedDialog) window->Disable();
}

void LogInController::OnAuthenticationSuccess() {
  RenewHandledFlag() = true;
  SetSkipLabel("Continue");
  if (codeLabel) codeLabel->text.clear();
  const bool renew = _storedLogInData && _storedLogInData->IsSessionRenew;
  _closeOnDownloaded = !renew;
  if (AccountsServices::UserLoggedIn) AccountsServices::UserLoggedIn(renew, false);
  if (_storedLogInData) E_OnAuthenticated(*_storedLogInData);
  engine::Spawn(CloseWhenDownloaded(engine::WeakSelf(this)));
}

// Polls once per frame and holds just a weak pointer between frames, so waiting does not keep the
// controller alive. An unset hook counts as no download; if the hook answers true three times,
// three frames pass before the spinner lock is released.
engine::Task<void> LogInController::CloseWhenDownloaded(std::weak_ptr<LogInController> self) {
  while (AccountsServices::IsBrandingDownloading && AccountsServices::IsBrandingDownloading()) {
    if (!engine::Live(self)) co_return;
    co_await engine::NextFrame{};
  }
  auto s = engine::Live(self);
  if (!s) co_return;
  s->IndicateProcessFinished();
  if (s->_closeOnDownloaded) s->Close();
}

// Shows the failure of a fresh sign-in and keeps a renewal's silent: with code 7 a renewal just
// sets the flag, with -1 it carries on offline through UserLoggedIn(true, true).
void LogInController::OnAuthenticationFailure(int32_t statusCode, const std::string& errorMessage) {
  RenewHandledFlag() = true;
  const bool renew = _storedLogInData && _storedLogInData->IsSessionRenew;
  if (!renew) {
    if (IsHeadsetWindow() && AccountsServices::UserLoginFailure) AccountsServices::UserLoginFailure();
    if (window && failedDialog) {
      auto self = engine::WeakSelf(this);
      // Disabling waits because IndicateProcessFinished below enables the window at once and would
      // undo it. The weak pointer is a parameter, not a capture: the coroutine frame keeps
      // parameters, while captures die with the temporary lambda.
      engine::Spawn([](std::weak_ptr<LogInController> self) -> engine::Task<void> {
        co_await engine::Delay(100);
        if (auto s = engine::Live(self); s && s->window) s->window->Disable();
      }(self));
    }
    ShowFailure(errorMessage);
    IndicateProcessFinished();
    return;
  }
  if (statusCode == UserAuthenticator::kNoConnectionCode) {
    if (AccountsServices::UserLoggedIn) AccountsServices::UserLoggedIn(true, true);
    SetSkipLabel("Continue");
  }
}

void LogInController::SignOutAllAccounts(std::function<void()> onSignedOut) {
  engine::Spawn(SignOutTask(engine::WeakSelf(this), std::move(onSignedOut)));
}

engine::Task<void> LogInController::SignOutTask(std::weak_ptr<LogInController> self, std::function<void()> onSignedOut) {
  auto signOut = UserAuthenticator::SignOutAllAccounts();
  // The answer is not used here, as a portal failure is reported through E_PortalSignOutFailed;
  // onSignedOut runs even if the controller is gone by then.
  co_await signOut;
  if (auto s = engine::Live(self)) s->SetSkipLabel("Skip");
  if (onSignedOut) onSignedOut();
}

}  // namespace Varnok
