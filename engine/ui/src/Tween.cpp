/*
 * Animates a float from its current value to a target through a coroutine that calls a setter once
 * a frame. To starts the routine at once, but Run waits a frame before reading the start value, so
 * SetEase and OnComplete chained onto To are in place for the first step.
 */
#include "engine/ui/Tween.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine::ui {

std::shared_ptr<Tween> Tween::To(std::weak_ptr<Component> owner, std::function<float()> getter,
                                 std::function<void(float)> setter, float target, float duration) {
  auto t = std::make_shared<Tween>();
  // An owner that dies later looks the same as one never given, so whether there was one is noted
  // now.
  t->hasOwner_ = !owner.expired();
  t->owner_ = std::move(owner);
  t->getter_ = std::move(getter);
  t->setter_ = std::move(setter);
  t->target_ = target;
  t->duration_ = duration;
  t->routine_ = StartFreeRoutine(Run(t));
  return t;
}

float Eased(Ease ease, float k) {
  switch (ease) {
    case Ease::Linear: return k;
    case Ease::InBack: {
      // Backs off a little before it goes.
      constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
      // Dips below zero first: k 0.5 gives about -0.088, and k 1 gives 1.
      return c3 * k * k * k - c1 * k * k;
    }
  }
  return k;
}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

void Tween::Kill() {
  // The cleared flag also ends Run when the setter itself calls Kill, and onComplete_ is then
  // skipped.
  active_ = false;
  StopRoutine(routine_);
}

// self is taken by value, so the coroutine keeps the tween alive while it runs.
Routine Tween::Run(std::shared_ptr<Tween> self) {
  co_await NextFrame{};
  float start = self->getter_();
  float elapsed = 0;
  while (self->active_) {
    // A dead owner ends the tween before the setter is called again, without completion.
    if (self->hasOwner_ && !IsAlive(self->owner_)) {
      self->active_ = false;
      co_return;
    }
    elapsed += Time::deltaTime();
    // A duration of zero or less reaches the target in one step.
    float k = self->duration_ > 0 ? std::clamp(elapsed / self->duration_, 0.0f, 1.0f) : 1.0f;
    self->setter_(start + (self->target_ - start) * Eased(self->ease_, k));
    if (k >= 1.0f) break;
    co_await NextFrame{};
  }
  if (!self->active_) co_return;
  self->active_ = false;
  if (self->onComplete_) self->onComplete_();
}

}  // namespace engine::ui
