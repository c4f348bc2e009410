/*
 * Runs frame-by-frame fades and moves as coroutines, and dispatches named actions for animation
 * events. A fade or timed move notes its start time, computes its progress from the elapsed time,
 * applies a value and waits for the next frame, so the frame rate changes the smoothness but not
 * the pace. DynamicPositionLerp instead steps from the current position. The event part is
 * separate: AddEvent stores an action and returns the text with which CallEvent finds it again.
 */
#include "foundation/Utils/Fades.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "engine/audio/Audio.h"
#include "engine/render/Material.h"

namespace Varnok {

namespace {
double Now() { return engine::Time::time(); }
float Clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }
}  // namespace

// --- MaterialFader

engine::Routine MaterialFader::Fade(Material material, bool fadeIn, bool timed, float value,
                                    std::function<void()> onEnd) {
  // Without a material the routine ends at once and onEnd is not called.
  if (!material) co_return;
  const engine::Color initial = material->color();
  // The target differs from the initial colour in alpha alone, so the blend below leaves red,
  // green and blue at their initial values. They are still written each frame, which overrides
  // colour changes made elsewhere during the fade.
  engine::Color target = initial;
  target.a = fadeIn ? 1.0f : 0.0f;
  const double start = Now();
  while (true) {
    // Reads back the alpha set in the previous pass, so onEnd runs a frame after the end value was
    // applied. A material already at its end value gets onEnd in the first pass, with its colour
    // untouched.
    const float alpha = material->color().a;
    if (fadeIn ? alpha >= 1.0f : alpha <= 0.0f) {
      if (onEnd) onEnd();
      co_return;
    }
    const double elapsed = Now() - start;
    // Timed, a duration of 4 s after 1 s gives 0.25, and a duration of 0 jumps straight to 1. By
    // speed, 0.5 after 2 s gives 0.5 * (2 * 0.5) = 0.5, so a full fade takes 2 / speed seconds.
    const float t = timed ? (value > 0 ? Clamp01(elapsed / value) : 1.0f) : Clamp01(value * (elapsed * 0.5));
    material->SetColor(engine::Color{initial.r + (target.r - initial.r) * t, initial.g + (target.g - initial.g) * t,
                                     initial.b + (target.b - initial.b) * t, initial.a + (target.a - initial.a) * t});
    co_await engine::NextFrame{};
  }
}

void MaterialFader::FadeIn(Material material, float fadingSpeed, std::function<void()> onEnd) {
  StartCoroutine(Fade(std::move(material), true, false, fadingSpeed, std::move(onEnd)));
}
void MaterialFader::FadeOut(Material material, float fadingSpeed, std::function<void()> onEnd) {
  StartCoroutine(Fade(std::move(material), false, false, fadingSpeed, std::move(onEnd)));
}
void MaterialFader::FadeInWithDuration(Material material, float duration, std::function<void()> onEnd) {
  StartCoroutine(Fade(std::move(material), true, true, duration, std::move(onEnd)));
}
void MaterialFader::FadeOutWithDuration(Material material, float duration, std::function<void()> onEnd) {
  StartCoroutine(Fade(std::move(material), false, true, duration, std::move(onEnd)));
}

// --- SoundFade

void SoundFade::Awake() {
  if (auto object = gameObject()) audioSource = object->GetComponent<engine::audio::AudioSource>();
  // The fade must start after the lookup above, because it sets the volume through audioSource.
  if (ShouldStartOnAwake) StartFade();
}

void SoundFade::StartFade() {
  // Without this, a second call would leave two routines setting the volume in the same frame.
  StopAllCoroutines();
  StartCoroutine(Fade());
}

engine::Routine SoundFade::Fade() {
  // A weak reference, so that a waiting fade does not keep the component alive. It is locked again
  // after each wait, and the routine ends if the component is gone.
  std::weak_ptr<SoundFade> weak = std::static_pointer_cast<SoundFade>(shared_from_this());
  const double start = Now();
  // FadeType chooses just the starting volume. The end is TargetValue in both cases, so a fade out
  // to silence needs TargetValue 0.
  const float from = FadeType == SoundFadeType::FadeIn ? 0.0f : 1.0f;
  while (true) {
    auto self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    const double elapsed = Now() - start;
    if (elapsed >= self->FadeTime) {
      if (self->audioSource) self->audioSource->SetVolume(self->TargetValue);
      co_return;
    }
    const float k = self->FadeTime > 0 ? Clamp01(elapsed / self->FadeTime) : 1.0f;
    // Fading out to 0.2 over 2 s, after 0.5 s: k = 0.25 and the volume is 1 + (0.2 - 1) * 0.25 =
    // 0.8.
    if (self->audioSource) self->audioSource->SetVolume(from + (self->TargetValue - from) * k);
    // Must come before the wait: a local of a coroutine survives suspension, so self would
    // otherwise hold the component for the whole fade.
    self.reset();
    co_await engine::NextFrame{};
  }
}

// --- PositionInterpolator

engine::Routine PositionInterpolator::NormalLerp(std::shared_ptr<engine::Object> transform, glm::vec3 initial,
                                                 glm::vec3 final) {
  const double start = Now();
  double e = 0;
  // Tested again after every wait, so the move stops if the object is destroyed meanwhile.
  while (engine::IsAlive(transform)) {
    // The first pass has e = 0 and places the object at initial. Once e has passed 1, the exact
    // final position is set, with no rounding left from the blend.
    if (e > 1.0) {
      transform->SetPosition(final);
      co_return;
    }
    transform->SetPosition(initial + (final - initial) * Clamp01(e));
    e = Now() - start;
    co_await engine::NextFrame{};
  }
}

engine::Routine PositionInterpolator::LocalSmoothStartAndEndLerp(std::shared_ptr<engine::Object> transform,
                                                                 glm::vec3 initial, glm::vec3 final) {
  const double start = Now();
  double e = 0;
  while (engine::IsAlive(transform)) {
    if (e > 1.0) {
      transform->localPosition = final;
      co_return;
    }
    // The easing reshapes the time: at e = 0.25 the object has covered 0.0625 / (0.0625 + 0.5625)
    // = 0.1 of the way, at 0.5 exactly half.
    transform->localPosition = initial + (final - initial) * Clamp01(SmoothZeroToOneFunction(static_cast<float>(e)));
    e = Now() - start;
    co_await engine::NextFrame{};
  }
}

engine::Routine PositionInterpolator::DynamicPositionLerp(std::shared_ptr<engine::Object> transform, glm::vec3 final,
                                                          float lerpSpeed, float lerpMargin) {
  while (engine::IsAlive(transform)) {
    const glm::vec3 current = transform->position();
    // Each step covers a share of the remaining distance, so the gap shrinks without quite
    // closing; the margin decides when to snap to final.
    if (glm::distance(current, final) <= lerpMargin) {
      transform->SetPosition(final);
      co_return;
    }
    // With a frame time of 0.02 and a speed of 5 the share is 0.1: a gap of 10 shrinks by 1, then
    // by 0.9. The clamp keeps a long frame from overshooting. Reading the current position each
    // frame takes in moves made by other code.
    transform->SetPosition(current + (final - current) * Clamp01(engine::Time::deltaTime() * lerpSpeed));
    co_await engine::NextFrame{};
  }
}

float PositionInterpolator::SmoothZeroToOneFunction(float x) {
  const float a = x * x, b = (1.0f - x) * (1.0f - x);
  // The divisor cannot be 0, since x and 1 - x are not both 0; its smallest value is 0.5, at x =
  // 0.5.
  return a / (a + b);
}

// --- Permanent

void Permanent::Awake() {
  if (auto object = gameObject()) engine::DontDestroyOnLoad(object);
}

// --- AnimationEventLink

std::string AnimationEventLink::GetEventCallArgumentString(const std::shared_ptr<engine::Object>& targetObject,
                                                           const Action& action) {
  return (targetObject ? targetObject->name() : std::string()) + "|" + action.Method;
}

std::string AnimationEventLink::AddEvent(const std::shared_ptr<engine::Object>& targetObject, Action action) {
  // Built before action is moved from below. A null target counts as an empty name, giving
  // "|Method".
  const std::string text = GetEventCallArgumentString(targetObject, action);
  auto& methods = actions[targetObject ? targetObject->name() : std::string()];
  // emplace leaves an existing entry alone. Targets are told apart by name, so two objects of one
  // name share a set of methods.
  methods.emplace(action.Method, std::move(action));
  return text;
}

bool AnimationEventLink::CallEvent(const std::string& args) {
  const size_t bar = args.find('|');
  const std::string object = args.substr(0, bar);
  // The method is the text between the first and second bar: "Door|Open|x" gives "Open". With no
  // second bar the count becomes huge and substr stops at the end of the text. With no bar at all
  // the method is empty.
  const std::string method = bar == std::string::npos ? std::string() : args.substr(bar + 1, args.find('|', bar + 1) - bar - 1);
  auto o = actions.find(object);
  if (o == actions.end() || !o->second.count(method)) {
    engine::Log::Error("AnimationEventLink: nothing registered for " + args);
    return false;
  }
  // Called through a copy, so the action may change the registrations without destroying the
  // function being run. An empty Invoke still counts as found.
  auto invoke = o->second.at(method).Invoke;
  if (invoke) invoke();
  return true;
}

}  // namespace Varnok
