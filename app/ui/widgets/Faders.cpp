#include "ui/widgets/Faders.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Extensions/StringExtensions.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok {
namespace {

void ImpossibleState() { engine::Log::Warning("WARNING: This state should be impossible to reach"); }

using engine::Live;
using engine::WeakSelf;

template <class F>
std::shared_ptr<F> Require(const std::shared_ptr<F>& fader) {
  if (!fader) throw std::logic_error("the fader has no graphic to fade");
  return fader;
}

engine::Routine DelayThen(float delay, bool inFrames, std::function<void()> then) {
  if (inFrames) {
    for (int i = 0, n = std::max(0, static_cast<int>(delay)); i < n; ++i) co_await engine::NextFrame{};
  } else {
    co_await engine::WaitSeconds{delay};
  }
  then();
}

}  // namespace

// ---- Fader ----

void Fader::LerpAlphaToValue(float value) {
  float a = Alpha();
  SetAlpha(a + (value - a) * std::clamp(engine::Time::deltaTime() * FadingSpeed, 0.0f, 1.0f));
}

engine::Routine Fader::FadeInRoutine(std::shared_ptr<Fader> fader) {
  while (fader->Alpha() < 1.0f) {
    fader->LerpAlphaToValue(1.1f);
    co_await engine::NextFrame{};
  }
  ActionExtentions::InvokeIfNotNull(fader->OnFadedIn);
}

engine::Routine Fader::FadeOutRoutine(std::shared_ptr<Fader> fader) {
  while (fader->Alpha() > 0.0f) {
    fader->LerpAlphaToValue(-0.1f);
    co_await engine::NextFrame{};
  }
  ActionExtentions::InvokeIfNotNull(fader->OnFadedOut);
}

SingleGraphicFader::SingleGraphicFader(std::shared_ptr<engine::ui::Graphic> graphic, float fadingSpeed)
    : graphic_(std::move(graphic)) {
  FadingSpeed = fadingSpeed;
}

// ---- ActionTimer ----

void ActionTimer::Start() {
  if (WaitForUserInput) {
    auto trigger = GetComponent<engine::ui::EventTrigger>();
    if (!trigger) trigger = AddComponent<engine::ui::EventTrigger>();
    auto self = WeakSelf(this);
    trigger->onPointerClick += [self] {
      if (auto s = Live(self)) s->TriggerInput();
    };
  }
  if (StartOnAwake)
    Activate();
  else if (DisableOnAwake)
    gameObject()->SetActive(false);
}

void ActionTimer::Activate() {
  gameObject()->SetActive(true);
  IsBusy = true;
  StartHold();
}

void ActionTimer::StartHold() { durationCounterRoutine = Coroutiner::RunCoroutine(Hold(WeakSelf(this), Duration)); }

engine::Routine ActionTimer::Hold(std::weak_ptr<ActionTimer> self, float duration) {
  if (duration > 0) co_await engine::WaitSeconds{duration};
  auto s = Live(self);
  if (!s) co_return;
  if (s->WaitForUserInput) {
    s->waitingForInput_ = true;
    co_return;
  }
  s->OnReadyToProceed();
}

void ActionTimer::TriggerInput() {
  if (!waitingForInput_) return;
  waitingForInput_ = false;
  OnReadyToProceed();
}

void ActionTimer::OnReadyToProceed() { OnFullyFinished(); }

void ActionTimer::OnFullyFinished() {
  if (deactivationType == DeactivationType::Destroy)
    engine::Destroy(gameObject());
  else if (deactivationType == DeactivationType::Disable)
    gameObject()->SetActive(false);
  ActionExtentions::InvokeIfNotNull(OnFinished);
  IsBusy = false;
}

void ActionTimer::StopRoutines() { Coroutiner::HaltCoroutine(durationCounterRoutine); }

// ---- GraphicTimedFader ----

void GraphicTimedFader::Awake() {
  auto graphic = GetComponent<engine::ui::Graphic>();
  if (!graphic) {
    engine::Log::Error(StringExtensions::Form("Graphic required by {0} was not found in this object", "GraphicTimedFader"));
    return;
  }
  fader_ = std::make_shared<SingleGraphicFader>(graphic, FadingSpeed);
  auto self = WeakSelf(this);
  fader_->OnFadedIn += [self] {
    if (auto s = Live(self)) s->FadedIn();
  };
  fader_->OnFadedOut += [self] {
    if (auto s = Live(self)) s->FadedOut();
  };
}

void GraphicTimedFader::Activate() {
  gameObject()->SetActive(true);
  IsBusy = true;
  if (StartDelay > 0) {
    auto self = WeakSelf(this);
    StartCoroutine(DelayThen(StartDelay, DelayInFrames, [self] {
      if (auto s = Live(self)) s->RunActivationAction();
    }));
  } else {
    RunActivationAction();
  }
}

void GraphicTimedFader::RunActivationAction() {
  switch (FadingType) {
    case FadeType::FadeIn:
    case FadeType::FadeInThenFadeOut: StartCoroutine(Fader::FadeInRoutine(Require(fader_))); break;
    case FadeType::FadeOut: StartHold(); break;
    case FadeType::FadeOutThenFadeIn: StartCoroutine(Fader::FadeOutRoutine(Require(fader_))); break;
  }
}

void GraphicTimedFader::FadedIn() {
  ActionExtentions::InvokeIfNotNull(OnFadedIn);
  switch (FadingType) {
    case FadeType::FadeIn:
    case FadeType::FadeInThenFadeOut: StartHold(); break;
    case FadeType::FadeOut: ImpossibleState(); break;
    case FadeType::FadeOutThenFadeIn: OnFullyFinished(); break;
  }
}

void GraphicTimedFader::OnReadyToProceed() {
  switch (FadingType) {
    case FadeType::FadeIn: OnFullyFinished(); break;
    case FadeType::FadeOut:
    case FadeType::FadeInThenFadeOut: StartCoroutine(Fader::FadeOutRoutine(Require(fader_))); break;
    case FadeType::FadeOutThenFadeIn: StartCoroutine(Fader::FadeInRoutine(Require(fader_))); break;
  }
}

void GraphicTimedFader::FadedOut() {
  ActionExtentions::InvokeIfNotNull(OnFadedOut);
  switch (FadingType) {
    case FadeType::FadeIn: ImpossibleState(); break;
    case FadeType::FadeOut:
    case FadeType::FadeInThenFadeOut: OnFullyFinished(); break;
    case FadeType::FadeOutThenFadeIn: StartHold(); break;
  }
}

// ---- ImageTimedFader ----

void ImageTimedFader::Awake() {
  auto image = GetComponent<engine::ui::Image>();
  if (!image) {
    engine::Log::Error(StringExtensions::Form("Image required by {0} was not found in this object", "ImageTimedFader"));
    return;
  }
  image->color.a = initialAlpha;
  fader_ = std::make_shared<SingleImageFader>(image, FadingSpeed);
  auto self = WeakSelf(this);
  fader_->OnFadedIn += [self] {
    if (auto s = Live(self)) s->FadedIn();
  };
  fader_->OnFadedOut += [self] {
    if (auto s = Live(self)) s->FadedOut();
  };
}

void ImageTimedFader::Update() {
  if (fader_ && fader_->FadingSpeed != FadingSpeed) fader_->FadingSpeed = FadingSpeed;
}

void ImageTimedFader::StopRoutines() {
  ActionTimer::StopRoutines();
  Coroutiner::HaltCoroutine(fadingInRoutine);
  Coroutiner::HaltCoroutine(fadingOutRoutine);
  Coroutiner::HaltCoroutine(delayRoutine);
}

void ImageTimedFader::Activate() {
  StopRoutines();
  gameObject()->SetActive(true);
  IsBusy = true;
  if (StartDelay > 0) {
    auto self = WeakSelf(this);
    delayRoutine = Coroutiner::RunCoroutine(DelayThen(StartDelay, DelayInFrames, [self] {
      if (auto s = Live(self)) s->RunActivationAction();
    }));
  } else {
    RunActivationAction();
  }
}

void ImageTimedFader::RunActivationAction() {
  switch (FadingType) {
    case FadeType::FadeIn:
    case FadeType::FadeInThenFadeOut: fadingInRoutine = Coroutiner::RunCoroutine(Fader::FadeInRoutine(Require(fader_))); break;
    case FadeType::FadeOut: StartHold(); break;
    case FadeType::FadeOutThenFadeIn: fadingOutRoutine = Coroutiner::RunCoroutine(Fader::FadeOutRoutine(Require(fader_))); break;
  }
}

void ImageTimedFader::FadedIn() {
  ActionExtentions::InvokeIfNotNull(m_onFadedIn);
  switch (FadingType) {
    case FadeType::FadeIn:
    case FadeType::FadeInThenFadeOut: StartHold(); break;
    case FadeType::FadeOut: ImpossibleState(); break;
    case FadeType::FadeOutThenFadeIn: OnFullyFinished(); break;
  }
}

void ImageTimedFader::OnReadyToProceed() {
  switch (FadingType) {
    case FadeType::FadeIn: OnFullyFinished(); break;
    case FadeType::FadeOut:
    case FadeType::FadeInThenFadeOut: fadingOutRoutine = Coroutiner::RunCoroutine(Fader::FadeOutRoutine(Require(fader_))); break;
    case FadeType::FadeOutThenFadeIn: fadingInRoutine = Coroutiner::RunCoroutine(Fader::FadeInRoutine(Require(fader_))); break;
  }
}

void ImageTimedFader::FadedOut() {
  ActionExtentions::InvokeIfNotNull(m_onFadedOut);
  switch (FadingType) {
    case FadeType::FadeIn: ImpossibleState(); break;
    case FadeType::FadeOut:
    case FadeType::FadeInThenFadeOut: OnFullyFinished(); break;
    case FadeType::FadeOutThenFadeIn: StartHold(); break;
  }
}

}  // namespace Varnok
