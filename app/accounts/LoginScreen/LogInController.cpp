#include "accounts/LoginScreen/LogInController.h"

#include "accounts/LoginPlugin/PairDeviceController.h"

namespace Varnok {

void LogInController::Reset() {
  WasSessionRenewHandled = false;
  GvrLogInController::WasSessionRenewHandled = false;
}

void LogInController::Start() { Wire(); }

void LogInController::Wire() {
  if (wired_) return;
  wired_ = true;
  if (skipButton) skipButton->onClick += engine::Bind(this, &LogInController::Close);
  if (pairDeviceButton) pairDeviceButton->onClick += [] { PairDeviceController::PairDevice(); };
  if (window)
    window->Closed += [self = engine::WeakSelf(this)] {
      if (auto s = engine::Live(self)) s->E_OnClosed();
    };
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

}  // namespace Varnok
