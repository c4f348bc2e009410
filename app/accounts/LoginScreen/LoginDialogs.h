#pragma once
// The small windows of the sign-in screens, each an animated window. A button's operation
// is bound once, so however often a dialog is shown, one click runs it once.
// DisplayCodeDialog shows a pairing code; cancelling raises E_OnCancel and closes.
// LoginFailedDialog and ErrorDialog show a failure ("Pairing failed" or "Request failed").
// ErrorCanvasController places the shared failure dialog in front of the head and shows
// errors for tours that cannot be opened. ExternalLogInDialog asks to take the headset off
// for a sign-in elsewhere; LoginExpiredDialog asks to confirm an expired sign-in. Main thread.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "ui/widgets/AnimatedWindow.h"
#include "ui/widgets/ToastPoster.h"

namespace Varnok {

class DisplayCodeDialog : public AnimatedWindow {
 public:
  std::shared_ptr<engine::ui::Text> codeLabel;
  std::shared_ptr<engine::ui::Button> cancelButton;
  engine::Delegate<void()> E_OnCancel;

  void Show(const std::string& code);
  virtual void OnCancel();

 private:
  bool bound_ = false;
};

class LoginFailedDialog : public AnimatedWindow {
 public:
  std::shared_ptr<engine::ui::Text> messageText;
  std::shared_ptr<engine::ui::Text> titleText;
  std::shared_ptr<engine::ui::Button> continueButton;

  void Show(const std::string& msg, bool pairingFail);

 private:
  bool bound_ = false;
};

class ErrorDialog : public AnimatedWindow {
 public:
  std::shared_ptr<engine::ui::Text> messageText;
  std::shared_ptr<engine::ui::Button> continueButton;

  void Show(const std::string& msg, bool pairingFail);

 private:
  bool bound_ = false;
};

class ErrorCanvasController : public engine::Component {
 public:
  std::shared_ptr<Varnok::ErrorDialog> ErrorDialog;
  std::shared_ptr<Varnok::LoginFailedDialog> LoginFailedDialog;
  std::shared_ptr<engine::Object> headTransform;
  float NonVRPositionOffset = 1.4f;
  float CBDPositionOffset = 1.4f;
  float GVRPositionOffset = 1.0f;

  static std::shared_ptr<ErrorCanvasController> Instance();
  // The failure dialog with the title "Request failed"; nothing while no error canvas exists.
  static void ShowError(const std::string& errorMessage);
  static void ShowMCError(const std::string& errorMessage) { ShowError(errorMessage); }
  // In front of the head: along `offset` (x, z) when given, else the head's horizontal forward.
  void UpdatePosition(std::optional<glm::vec2> offset = std::nullopt);
  static void Reset() { _instance.reset(); }

  void Awake() override;

 private:
  static inline std::weak_ptr<ErrorCanvasController> _instance;
};

class ExternalLogInDialog : public engine::Component {
 public:
  static constexpr const char* TakeOffMessage = "Please take off your headset";
  engine::Delegate<void()> E_RetryButtonClicked, E_CancelButtonClicked;
  std::shared_ptr<engine::ui::Button> retryButton, cancelButton;
  std::shared_ptr<AnimatedWindow> window;
  std::shared_ptr<engine::ui::CanvasGroup> canvasGroup;
  std::shared_ptr<ToastPoster> toastPoster;

  void Open();
  void Close();
  void Lock();
  void Unlock();

 private:
  bool initialized_ = false;
};

class LoginExpiredDialog : public AnimatedWindow {
 public:
  engine::Delegate<void()> Confirmed;
  void Show();
  // Deactivates the dialog (no animation), unlike the window's own hide.
  void Hide();
  void OnConfirmed();
};

}  // namespace Varnok
