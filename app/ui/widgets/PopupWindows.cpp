/*
 * Each window adds its message and timing to the open and close steps of PopupWindow, whose
 * isOpened flag makes a repeated open or close do nothing. Opening a window that is already open
 * therefore still replaces its text. Timed closes run as routines holding weak references, so a
 * window destroyed meanwhile is left alone.
 */
#include "ui/widgets/PopupWindows.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Wait.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok {

// ---- ErrorWindow ----

void ErrorWindow::Open(const std::string& message) {
  PopupWindow::Open();
  SetMessage(message);
}

void ErrorWindow::OpenForDuration(const std::string& message, float duration) {
  Open(message);
  StartWindowDurationCountdown(duration);
}

void ErrorWindow::SetMessage(const std::string& message) {
  if (MessageLabel) MessageLabel->text = message;
}

void ErrorWindow::StartWindowDurationCountdown(float duration) {
  isCountingDown_ = true;
  StartCoroutine(Countdown(std::static_pointer_cast<ErrorWindow>(shared_from_this()), duration));
}

engine::Routine ErrorWindow::Countdown(std::weak_ptr<ErrorWindow> weak, float remaining) {
  for (;;) {
    co_await engine::NextFrame{};
    remaining -= engine::Time::unscaledDeltaTime();
    // Time is taken off after each frame, so a duration of 0 or less closes on the next frame.
    if (remaining > 0) continue;
    auto self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    // Cleared before Close, which would otherwise ignore the call.
    self->isCountingDown_ = false;
    self->Close();
    co_return;
  }
}

void ErrorWindow::Close() {
  if (isCountingDown_) return;
  PopupWindow::Close();
}

// ---- LoadingWindow ----

void LoadingWindow::Open(const std::string& message) {
  PopupWindow::Open();
  Coroutiner::HaltCoroutine(delayedClose_);
  delayedClose_ = {};
  // Must follow PopupWindow::Open, since SetMessage drops text while the window is closed.
  SetMessage(message);
}

void LoadingWindow::SetMessage(const std::string& message) {
  if (isOpened && MessageLabel) MessageLabel->text = message;
}

void LoadingWindow::CloseDelayed(float delay) {
  // A new delay replaces the pending one. Closing by hand leaves the routine running, but its late
  // Close finds the window closed and does nothing.
  Coroutiner::HaltCoroutine(delayedClose_);
  auto weak = std::weak_ptr<LoadingWindow>(std::static_pointer_cast<LoadingWindow>(shared_from_this()));
  // The values go in as parameters, not captures: a coroutine copies its parameters into its own
  // frame, while captures would die with this temporary lambda at the first wait.
  delayedClose_ = Coroutiner::RunCoroutine([](std::weak_ptr<LoadingWindow> weak, float delay) -> engine::Routine {
    co_await engine::WaitSeconds{delay};
    if (auto s = weak.lock(); engine::IsAlive(s)) s->Close();
  }(weak, delay));
}

void LoadingWindow::ResetLoadingCircleAngle() {
  if (LoadingCircle) LoadingCircle->gameObject()->localRotation = glm::quat(1, 0, 0, 0);
}

void LoadingWindow::Update() {
  if (!LoadingCircle) return;
  auto o = LoadingCircle->gameObject();
  // The minus sign makes the turn clockwise; at the default speed a 0.02 s frame turns it by -0.2
  // degrees.
  const float degrees = -LoadingCircleSpeed * engine::Time::deltaTime();
  o->localRotation = o->localRotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

// ---- AcknowledgementWindow ----

void AcknowledgementWindow::InitializeInstance() {
  PopupWindow::InitializeInstance();
  auto weak = std::weak_ptr<AcknowledgementWindow>(std::static_pointer_cast<AcknowledgementWindow>(shared_from_this()));
  auto answer = [weak](bool yes) {
    if (auto s = weak.lock(); engine::IsAlive(s)) s->Answer(yes);
  };
  // Hooked up once here and not in Open, where each opening would add another handler; the
  // callbacks are looked up at the click.
  if (YesButton) YesButton->onClick += [answer] { answer(true); };
  if (NoButton) NoButton->onClick += [answer] { answer(false); };
}

void AcknowledgementWindow::Open(std::function<void()> yes, std::function<void()> no, const std::string& message) {
  PopupWindow::Open();
  SetMessage(message);
  // Opening again before an answer drops the earlier callbacks without running them.
  onYes = std::move(yes);
  onNo = std::move(no);
}

void AcknowledgementWindow::SetMessage(const std::string& message) {
  if (MessageLabel) MessageLabel->text = message;
}

void AcknowledgementWindow::Answer(bool yes) {
  auto& slot = yes ? onYes : onNo;
  auto run = std::move(slot);
  // Emptied before the callback runs, so a second click on the same button finds nothing to run; a
  // moved-from std::function is not guaranteed to be empty.
  slot = nullptr;
  if (run) run();
  Close();
}

}  // namespace Varnok
