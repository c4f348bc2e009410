/*
 * Feeds queued messages through one label with a single Display loop: Post appends a message,
 * MovePostQueue starts the loop if none is running, and the loop takes messages until the queue is
 * empty. The fades run as coroutines beside the loop, which waits out their length.
 */
#include "ui/widgets/ToastPoster.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Wait.h"
#include "foundation/Extensions/ActionExtentions.h"

namespace Varnok {

void ToastPoster::Awake() {
  textLabel = GetComponent<engine::ui::Text>();
  messageFadeWait = messageFadeTime;
  messageDisplayWait = messageDisplayTime;
  if (textLabel) textLabel->color.a = 0;
}

void ToastPoster::Post(const std::string& message) {
  if (!isActiveAndEnabled()) return;
  messageQueue.push_back(message);
  MovePostQueue();
}

void ToastPoster::MovePostQueue() {
  if (isDisplayingMessage_) return;
  isDisplayingMessage_ = true;
  StartCoroutine(Display(std::static_pointer_cast<ToastPoster>(shared_from_this())));
}

// Starts from the label's current alpha: from 0 to 1 over 0.25 s, 0.1 s in gives t = 0.4 and alpha
// 0.4. A duration of zero sets the target at once.
engine::Routine ToastPoster::CrossFade(std::weak_ptr<engine::ui::Text> weak, float target, float duration) {
  float from = 0, elapsed = 0;
  if (auto l = weak.lock()) from = l->color.a;
  for (;;) {
    auto l = weak.lock();
    if (!l) co_return;
    const float t = duration > 0 ? std::min(elapsed / duration, 1.0f) : 1.0f;
    l->color.a = from + (target - from) * t;
    if (t >= 1.0f) co_return;
    l.reset();
    co_await engine::NextFrame{};
    elapsed += engine::Time::unscaledDeltaTime();
  }
}

engine::Routine ToastPoster::Display(std::weak_ptr<ToastPoster> weak) {
  for (;;) {
    auto self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    if (self->messageQueue.empty()) {
      // The delegate is copied and cleared, and the flag dropped, before the call, so a handler
      // can subscribe again or post, which starts a new loop.
      auto emptied = self->EmptiedQueue;
      self->EmptiedQueue = nullptr;
      self->isDisplayingMessage_ = false;
      ActionExtentions::InvokeIfNotNull(emptied);
      co_return;
    }
    const float fade = self->messageFadeWait, hold = self->messageDisplayWait;
    if (self->textLabel) {
      self->textLabel->text = self->messageQueue.front();
      self->StartCoroutine(CrossFade(self->textLabel, 1, fade));
    }
    self->messageQueue.pop_front();
    // Holding no strong reference across the waits lets the component be destroyed meanwhile.
    self.reset();
    co_await engine::WaitSeconds{fade};
    co_await engine::WaitSeconds{hold};
    self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    if (self->textLabel) self->StartCoroutine(CrossFade(self->textLabel, 0, fade));
    self.reset();
    co_await engine::WaitSeconds{fade};
  }
}

void ToastPoster::OnDisable() {
  StopAllCoroutines();
  // The stopped loop can't clear this itself; left set, it would block later posts.
  isDisplayingMessage_ = false;
  if (textLabel) textLabel->color.a = 0;
  messageQueue.clear();
}

}  // namespace Varnok
