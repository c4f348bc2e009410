/*
 * Shows the sign-in and error dialogs. The message dialogs fill their texts, bind their button
 * once, then activate their object and open. ErrorCanvasController offers a static ShowError that
 * goes to the live instance's dialog, and places its canvas around the head. The external and
 * expired dialogs pass button clicks on as events.
 */
#include "accounts/LoginScreen/LoginDialogs.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Log.h"
#include "foundation/startup/Temp.h"

namespace Varnok {

namespace {
// The object must already be owned by a shared_ptr, so this cannot be used from a constructor.
template <class T>
std::weak_ptr<T> WeakOf(T* self) {
  return std::static_pointer_cast<T>(self->shared_from_this());
}
}  // namespace

void DisplayCodeDialog::Show(const std::string& code) {
  if (codeLabel) codeLabel->text = code;
  // bound_ stays false while the button is missing, so a later Show can still bind it; without the
  // flag each Show would add another click handler.
  if (!bound_ && cancelButton) {
    bound_ = true;
    cancelButton->onClick += [self = WeakOf(this)] {
      if (auto s = self.lock(); engine::IsAlive(s)) s->OnCancel();
    };
  }
  if (auto o = gameObject()) o->SetActive(true);
  Open();
}

void DisplayCodeDialog::OnCancel() {
  E_OnCancel();
  Close();
}

void LoginFailedDialog::Show(const std::string& msg, bool pairingFail) {
  if (titleText) titleText->text = pairingFail ? "Pairing failed" : "Request failed";
  if (messageText) messageText->text = msg;
  if (!bound_ && continueButton) {
    bound_ = true;
    continueButton->onClick += [self = WeakOf(this)] {
      if (auto s = self.lock(); engine::IsAlive(s)) s->Close();
    };
  }
  if (auto o = gameObject()) o->SetActive(true);
  Open();
}

// The flag is ignored, as there is no title to choose here.
void ErrorDialog::Show(const std::string& msg, bool) {
  if (messageText) messageText->text = msg;
  if (!bound_ && continueButton) {
    bound_ = true;
    continueButton->onClick += [self = WeakOf(this)] {
      if (auto s = self.lock(); engine::IsAlive(s)) s->Close();
    };
  }
  if (auto o = gameObject()) o->SetActive(true);
  Open();
}

std::shared_ptr<ErrorCanvasController> ErrorCanvasController::Instance() {
  auto s = _instance.lock();
  return engine::IsAlive(s) ? s : nullptr;
}

void ErrorCanvasController::Awake() { _instance = WeakOf(this); }

void ErrorCanvasController::ShowError(const std::string& errorMessage) {
  auto s = Instance();
  // Without a live canvas or its dialog the message is dropped and not logged either.
  if (!s || !s->LoginFailedDialog) return;
  engine::Log::Info("[ErrorCanvas] " + errorMessage);
  s->LoginFailedDialog->Show(errorMessage, false);
}

void ErrorCanvasController::UpdatePosition(std::optional<glm::vec2> offset) {
  if (!engine::IsAlive(headTransform)) return;
  glm::vec3 dir = offset ? glm::vec3(offset->x, 0, offset->y) : headTransform->forward();
  dir.y = 0;
  // Flattened to the horizontal, so the canvas stays at head height: offset (3, 4) becomes (3, 0,
  // 4), then (0.6, 0, 0.8). Looking straight up or down leaves almost no length, and normalizing
  // zero would give NaN; the canvas then sits at the head position and keeps its rotation.
  dir = glm::length(dir) < 0.00001f ? glm::vec3(0) : glm::normalize(dir);
  const float distance = Temp::_VRMode ? CBDPositionOffset : NonVRPositionOffset;
  auto o = gameObject();
  o->SetPosition(headTransform->position() + dir * distance);
  if (dir != glm::vec3(0)) o->SetRotation(glm::quatLookAtLH(dir, glm::vec3(0, 1, 0)));
}

void ExternalLogInDialog::Open() {
  // Binding is tried just once, so both buttons must be set before the first Open.
  if (!initialized_) {
    initialized_ = true;
    auto self = WeakOf(this);
    if (retryButton)
      retryButton->onClick += [self] {
        auto s = self.lock();
        if (!engine::IsAlive(s)) return;
        if (s->toastPoster) s->toastPoster->Post(TakeOffMessage);
        s->E_RetryButtonClicked();
      };
    if (cancelButton)
      cancelButton->onClick += [self] {
        if (auto s = self.lock(); engine::IsAlive(s)) s->E_CancelButtonClicked();
      };
  }
  if (window) window->Open();
  if (toastPoster) toastPoster->Post(TakeOffMessage);
}

void ExternalLogInDialog::Close() {
  if (window) window->Close();
}
void ExternalLogInDialog::Lock() {
  if (canvasGroup) canvasGroup->interactable = false;
}
void ExternalLogInDialog::Unlock() {
  if (canvasGroup) canvasGroup->interactable = true;
}

void LoginExpiredDialog::Show() {
  if (auto o = gameObject()) o->SetActive(true);
}
void LoginExpiredDialog::Hide() {
  if (auto o = gameObject()) o->SetActive(false);
}
void LoginExpiredDialog::OnConfirmed() {
  // Hidden first, so a handler that shows the dialog again is not undone.
  Hide();
  Confirmed();
}

}  // namespace Varnok
