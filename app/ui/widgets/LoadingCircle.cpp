/*
 * Two layers drive the spinner: lock bits decide when it should run, and Run and Stop start a fade
 * only when isRunning_ changes. Each fade is a routine that writes the alpha through a weak
 * reference, and Update turns the object while that alpha is above the visibility threshold. The
 * canvas group takes precedence over the image for both reading and writing alpha.
 */
#include "ui/widgets/LoadingCircle.h"

#include <algorithm>

#include "engine/Engine.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok {

void LoadingCircle::Awake() {
  circleImage_ = GetComponent<engine::ui::Image>();
  if (!disableLogic) SetAlpha(0);
}

void LoadingCircle::Update() {
  if (!IsVisible()) return;
  auto o = gameObject();
  const float degrees = rotationSpeed * engine::Time::deltaTime();
  o->localRotation = o->localRotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

float LoadingCircle::Alpha() const {
  if (canvasGroup) return canvasGroup->alpha;
  return circleImage_ ? circleImage_->alpha() : 0.0f;
}

void LoadingCircle::SetAlpha(float a) {
  if (canvasGroup)
    canvasGroup->alpha = a;
  else if (circleImage_)
    circleImage_->SetAlpha(a);
}

bool LoadingCircle::IsVisible() const { return Alpha() > 0.05f; }

void LoadingCircle::RunForProcess(uint32_t locks) {
  if (locks == NotLoading) return;
  loadingLock_ |= locks;
  Run();
}

void LoadingCircle::RemoveLock(uint32_t locks) {
  loadingLock_ &= ~locks;
  // With Login and ContentDownload held the mask is 3; removing Login leaves 2 and the spinner
  // runs on, removing ContentDownload leaves 0 and stops it. A spinner started by Run with no bits
  // held is also stopped here.
  if (loadingLock_ == NotLoading && isRunning_) Stop();
}

void LoadingCircle::Run() {
  if (isRunning_) return;
  isRunning_ = true;
  FadeTo(1.0f);
}

void LoadingCircle::Stop() {
  if (!isRunning_) return;
  isRunning_ = false;
  FadeTo(0.0f);
}

void LoadingCircle::FadeTo(float target) {
  // Two fades at once would both write the alpha, so the running one is halted; the new one starts
  // from the alpha reached so far.
  Coroutiner::HaltCoroutine(fadingRoutine_);
  fadingRoutine_ = Coroutiner::RunCoroutine(
      FadeRoutine(std::static_pointer_cast<LoadingCircle>(shared_from_this()), target));
}

engine::Routine LoadingCircle::FadeRoutine(std::weak_ptr<LoadingCircle> self, float target) {
  auto me = self.lock();
  if (!engine::IsAlive(me)) co_return;
  if (!me->canvasGroup) {
    // A linear cross-fade of the image's alpha, on the unscaled clock.
    const float start = me->Alpha();
    const float duration = me->fadingTime;
    float elapsed = 0;
    // The strong reference is dropped before each wait, so a suspended fade does not keep the
    // spinner alive.
    me.reset();
    // A fadingTime of 0 skips the loop, and the target is set at once below.
    while (elapsed < duration) {
      co_await engine::NextFrame{};
      me = self.lock();
      if (!engine::IsAlive(me)) co_return;
      elapsed += engine::Time::unscaledDeltaTime();
      me->SetAlpha(start + (target - start) * std::clamp(elapsed / duration, 0.0f, 1.0f));
      me.reset();
    }
    if ((me = self.lock()) && engine::IsAlive(me)) me->SetAlpha(target);
    co_return;
  }
  target = std::clamp(target, 0.0f, 1.0f);
  const double start = engine::Time::time();
  me.reset();
  for (;;) {
    me = self.lock();
    if (!engine::IsAlive(me) || !me->canvasGroup) co_return;
    const float passed = static_cast<float>(engine::Time::time() - start);
    if (passed >= 1.0f) break;
    float& alpha = me->canvasGroup->alpha;
    // The fraction applies to the current alpha, not the starting one, so the curve is not linear:
    // at 0.5 s an alpha of 0.4 heading for 1 moves to 0.7.
    alpha = alpha + (target - alpha) * std::clamp(passed, 0.0f, 1.0f);
    me.reset();
    co_await engine::NextFrame{};
  }
  // `me` is still held here because the break comes before the reset.
  me->canvasGroup->alpha = target;
}

}  // namespace Varnok
