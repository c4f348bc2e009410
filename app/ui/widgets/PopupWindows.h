#pragma once
// Windows reachable from anywhere through static calls: PopupWindow<T> opens with the
// animator trigger "WindowOpen" and closes with "WindowClose", whose animation calls
// DisableWindow at its end (a window without an animator is disabled at once).
//   ErrorWindow: a message ("Error!" by default); opened for a duration it ignores Close
//     until the countdown (unscaled time) has run out, then closes by itself.
//   LoadingWindow: a message ("Loading...") and a circle turning clockwise; a delayed
//     close is cancelled by a later Open.
//   AcknowledgementWindow: a message with yes and no; each answer runs its callback once,
//     then closes.
// Nothing in the app opens these; scenes may. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

template <class T>
class PopupWindow : public MonoSingleton<T> {
 public:
  virtual void Open() {
    if (isOpened) return;
    isOpened = true;
    this->gameObject()->SetActive(true);
    if (animator) animator->SetTrigger(windowOpenTriggerHash);
  }
  virtual void Close() {
    if (!isOpened) return;
    isOpened = false;
    if (animator)
      animator->SetTrigger(windowCloseTriggerHash);
    else
      DisableWindow();
  }
  // Called by the closing animation at its end.
  virtual void DisableWindow() {
    if (auto o = this->gameObject()) o->SetActive(false);
  }
  bool TryOpen() {
    if (isOpened) return false;
    isOpened = true;
    return true;
  }
  bool IsOpened() const { return isOpened; }

 protected:
  void InitializeInstance() override {
    animator = this->template GetComponent<engine::ui::Animator>();
    windowOpenTriggerHash = "WindowOpen";
    windowCloseTriggerHash = "WindowClose";
  }

  std::shared_ptr<engine::ui::Animator> animator;
  std::string windowCloseTriggerHash, windowOpenTriggerHash;
  bool isOpened = false;
};

class ErrorWindow : public PopupWindow<ErrorWindow> {
 public:
  std::shared_ptr<engine::ui::Text> MessageLabel;

  static void IOpen(const std::string& message) { Instance()->Open(message); }
  static void IOpenForDuration(const std::string& message, float duration) { Instance()->OpenForDuration(message, duration); }
  static void ISetMessage(const std::string& message) { Instance()->SetMessage(message); }
  static void IClose() { Instance()->Close(); }

  void Open() override { Open("Error!"); }
  void Open(const std::string& message);
  void OpenForDuration(const std::string& message, float duration);
  void SetMessage(const std::string& message);
  void StartWindowDurationCountdown(float duration);
  void Close() override;
  bool isCountingDown() const { return isCountingDown_; }

 private:
  static engine::Routine Countdown(std::weak_ptr<ErrorWindow> self, float duration);
  bool isCountingDown_ = false;
};

class LoadingWindow : public PopupWindow<LoadingWindow> {
 public:
  float LoadingCircleSpeed = 10;  // degrees per second
  std::shared_ptr<engine::ui::Text> MessageLabel;
  std::shared_ptr<engine::ui::Image> LoadingCircle;

  static void IOpen(const std::string& message) { Instance()->Open(message); }
  static void ISetMessage(const std::string& message) { Instance()->SetMessage(message); }
  static void IClose() { Instance()->Close(); }
  static void ICloseDelayed(float delay) { Instance()->CloseDelayed(delay); }

  void Open() override { Open("Loading..."); }
  void Open(const std::string& message);
  void SetMessage(const std::string& message);
  void CloseDelayed(float delay);
  void ResetLoadingCircleAngle();
  void Update() override;

 private:
  engine::Coroutine delayedClose_;
};

class AcknowledgementWindow : public PopupWindow<AcknowledgementWindow> {
 public:
  std::shared_ptr<engine::ui::Text> MessageLabel;
  std::shared_ptr<engine::ui::Button> YesButton;
  std::shared_ptr<engine::ui::Button> NoButton;

  static void IOpen(std::function<void()> onYes, std::function<void()> onNo, const std::string& message) {
    Instance()->Open(std::move(onYes), std::move(onNo), message);
  }
  void Open(std::function<void()> onYes, std::function<void()> onNo, const std::string& message);
  void SetMessage(const std::string& message);

 protected:
  void InitializeInstance() override;

 private:
  void Answer(bool yes);
  std::function<void()> onYes, onNo;
};

}  // namespace Varnok
