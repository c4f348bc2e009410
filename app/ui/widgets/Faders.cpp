/*
 * Steps a graphic's alpha frame by frame and strings such fades together with a delay and a hold.
 * BeginSequence runs the first step of the order chosen by FadingType; after that the end of a
 * fade or hold looks up the next step in the same table, until the sequence finishes. The alpha
 * fader's events link a completed fade back to Run, so EnsureFader must succeed before a fade
 * starts. Delays and holds refer to their timer weakly, because they can outlast it.
 */
#include "ui/widgets/Faders.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Extensions/StringExtensions.h"
#include "engine/Timeline.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/TypeName.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok {
namespace {

using engine::Live;
using engine::WeakSelf;

engine::Routine DelayThen(float delay, bool inFrames, std::function<void()> then) {
  if (inFrames) {
    // The fraction is cut off and negatives count as none: 2.9 waits two frames, -1 waits none.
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
  // With alpha 0, target 1.1, a 0.02 s frame and speed 5, the factor is 0.1 and the new alpha
  // 0.11. The clamp makes a very long frame land on the target instead of passing it.
  SetAlpha(a + (value - a) * std::clamp(engine::Time::deltaTime() * FadingSpeed, 0.0f, 1.0f));
}

engine::Routine Fader::FadeInRoutine(std::shared_ptr<Fader> fader) {
  while (fader->Alpha() < 1.0f) {
    // Each step covers only a fraction of the remaining distance, so aiming at 1 itself would
    // creep toward it; aiming beyond lets the alpha cross 1. FadingSpeed must be above 0 for that.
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

engine::Routine Fader::FadeInToAlphaRoutine(std::shared_ptr<Fader> fader, float finalAlpha) {
  while (fader->Alpha() < finalAlpha) {
    float before = fader->Alpha();
    fader->LerpAlphaToValue(finalAlpha);
    // Near the target a step can become too small to change the float. A frame with zero deltaTime
    // also makes no progress, but that is no stall, so the fade just waits.
    if (fader->Alpha() <= before && engine::Time::deltaTime() > 0) fader->SetAlpha(finalAlpha);  // stalled
    co_await engine::NextFrame{};
  }
  ActionExtentions::InvokeIfNotNull(fader->OnFadedIn);
}

engine::Routine Fader::FadeOutToAlphaRoutine(std::shared_ptr<Fader> fader, float finalAlpha) {
  while (fader->Alpha() > finalAlpha) {
    float before = fader->Alpha();
    fader->LerpAlphaToValue(finalAlpha);
    if (fader->Alpha() >= before && engine::Time::deltaTime() > 0) fader->SetAlpha(finalAlpha);
    co_await engine::NextFrame{};
  }
  ActionExtentions::InvokeIfNotNull(fader->OnFadedOut);
}

engine::Routine Fader::FadeOutAndInRoutine(std::shared_ptr<Fader> fader, int nubmerOfFades) {
  for (int i = 0; i < nubmerOfFades; ++i) {
    // Each pass raises both events: a count of 2 gives in, out, in, out, and ends invisible.
    co_await FadeInRoutine(fader);
    co_await FadeOutRoutine(fader);
  }
}

SingleGraphicFader::SingleGraphicFader(std::shared_ptr<engine::ui::Graphic> graphic, float fadingSpeed)
    : graphic_(std::move(graphic)) {
  FadingSpeed = fadingSpeed;
}

MultiImageFader::MultiImageFader(std::vector<std::shared_ptr<engine::ui::Image>> imagesFaded, float fadingSpeed)
    : images_(std::move(imagesFaded)) {
  // Only the first image is required, since Alpha reads it; SetAlpha skips null entries after it.
  if (images_.empty() || !images_.front()) throw std::invalid_argument("MultiImageFader needs an image");
  FadingSpeed = fadingSpeed;
}

void MultiImageFader::SetAlpha(float alpha) {
  for (auto& image : images_)
    if (image) image->color.a = alpha;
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
  // StartOnAwake takes precedence; DisableOnAwake counts only for a timer that does not start by
  // itself.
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

// Runs on the shared host, so the timer may be gone when the wait ends; it is looked up again only
// then. The duration is the value at the start of the hold, and later changes to Duration do not
// affect it.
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
  // Clicks during the hold are ignored, not remembered: the flag is set only once the duration has
  // passed.
  if (!waitingForInput_) return;
  waitingForInput_ = false;
  OnReadyToProceed();
}

// A plain timer finishes here; TimedFader overrides this to run the step that follows its hold.
void ActionTimer::OnReadyToProceed() { OnFullyFinished(); }

void ActionTimer::OnFullyFinished() {
  // The object is deactivated or marked for destruction before OnFinished is raised, and IsBusy is
  // still true while the handlers run.
  if (deactivationType == DeactivationType::Destroy)
    engine::Destroy(gameObject());
  else if (deactivationType == DeactivationType::Disable)
    gameObject()->SetActive(false);
  ActionExtentions::InvokeIfNotNull(OnFinished);
  IsBusy = false;
}

void ActionTimer::StopRoutines() { Coroutiner::HaltCoroutine(durationCounterRoutine); }

// ---- TimedFader ----

const TimedFader::Steps& TimedFader::StepsFor(FadeType type) {
  using S = Step;
  // Indexed by FadeType: on activation, when faded in, at the end of the hold, when faded out.
  static const Steps table[] = {
      /* FadeIn            */ {S::FadeIn, S::Hold, S::Finish, S::Impossible},
      /* FadeOut           */ {S::Hold, S::Impossible, S::FadeOut, S::Finish},
      /* FadeInThenFadeOut */ {S::FadeIn, S::Hold, S::FadeOut, S::Finish},
      /* FadeOutThenFadeIn */ {S::FadeOut, S::Finish, S::FadeIn, S::Hold},
  };
  // The enum value is the row index, so the rows must stay in the order of FadeType.
  return table[static_cast<int>(type)];
}

bool TimedFader::EnsureFader() {
  // Returning early keeps the events subscribed once; a second subscription would run each
  // following step twice.
  if (alphaFader_) return true;
  alphaFader_ = MakeFader();
  if (!alphaFader_) {
    engine::Log::Error(StringExtensions::Form(MissingGraphicMessage(), engine::SimpleTypeName(typeid(*this))));
    return false;
  }
  auto self = WeakSelf(this);
  alphaFader_->OnFadedIn += [self] {
    if (auto s = Live(self)) s->FadedIn();
  };
  alphaFader_->OnFadedOut += [self] {
    if (auto s = Live(self)) s->FadedOut();
  };
  return true;
}

void TimedFader::BeginSequence() {
  gameObject()->SetActive(true);
  IsBusy = true;
  // Without a graphic this activation fails; it still finishes, so whoever waits for the
  // fader goes on, and a later activation looks for the graphic again.
  if (!EnsureFader()) {
    OnFullyFinished();
    return;
  }
  // Picked before the delay, so changing FadingType while waiting leaves this first step as it
  // was, whereas the later steps look up the type anew.
  const Step first = StepsFor(FadingType).onActivation;
  if (StartDelay > 0) {
    auto self = WeakSelf(this);
    StartDelayRoutine(DelayThen(StartDelay, DelayInFrames, [self, first] {
      if (auto s = Live(self)) s->Run(first);
    }));
  } else {
    Run(first);
  }
}

// For FadeInThenFadeOut the calls are Run(FadeIn), FadedIn, Run(Hold), OnReadyToProceed,
// Run(FadeOut), FadedOut, Run(Finish).
void TimedFader::Run(Step step) {
  if (engine::Timeline::running()) {
    // Indexed by Step, so the names must follow the order of that enum.
    static const char* names[] = {"fade-in", "fade-out", "hold", "finish", "impossible"};
    engine::Timeline::Mark("fader " + gameObject()->name() + " " + names[static_cast<int>(step)]);
  }
  switch (step) {
    case Step::FadeIn: StartFade(true); break;
    case Step::FadeOut: StartFade(false); break;
    case Step::Hold: StartHold(); break;
    case Step::Finish: OnFullyFinished(); break;
    case Step::Impossible:
      // Reached only when something else moved the alpha; end the sequence rather than hang.
      engine::Log::Warning("WARNING: This state should be impossible to reach");
      OnFullyFinished();
      break;
  }
}

void TimedFader::FadedIn() {
  // Subscribers hear of the fade before the next step runs, so they are told before a Finish step
  // can deactivate the object.
  RaiseFadedIn();
  Run(StepsFor(FadingType).whenFadedIn);
}

void TimedFader::FadedOut() {
  RaiseFadedOut();
  Run(StepsFor(FadingType).whenFadedOut);
}

void TimedFader::OnReadyToProceed() { Run(StepsFor(FadingType).atEndOfHold); }

// ---- GraphicTimedFader ----

void GraphicTimedFader::Awake() { EnsureFader(); }

std::shared_ptr<Fader> GraphicTimedFader::MakeFader() {
  auto graphic = GetComponent<engine::ui::Graphic>();
  return graphic ? std::make_shared<SingleGraphicFader>(graphic, FadingSpeed) : nullptr;
}

void GraphicTimedFader::Activate() { BeginSequence(); }

void GraphicTimedFader::StartFade(bool fadeIn) {
  StartCoroutine(fadeIn ? Fader::FadeInRoutine(alphaFader_) : Fader::FadeOutRoutine(alphaFader_));
}

void GraphicTimedFader::RaiseFadedIn() { ActionExtentions::InvokeIfNotNull(OnFadedIn); }
void GraphicTimedFader::RaiseFadedOut() { ActionExtentions::InvokeIfNotNull(OnFadedOut); }

// ---- ImageTimedFader ----

void ImageTimedFader::Awake() {
  // Set before any fade, because a fade starts from the alpha it finds: with 0 a fade in runs in
  // full, with 1 it is already complete.
  if (auto image = GetComponent<engine::ui::Image>()) image->color.a = initialAlpha;
  EnsureFader();
}

std::shared_ptr<Fader> ImageTimedFader::MakeFader() {
  auto image = GetComponent<engine::ui::Image>();
  return image ? std::make_shared<SingleImageFader>(image, FadingSpeed) : nullptr;
}

void ImageTimedFader::Update() {
  // Carries a changed speed into a fade already under way, as each step reads the fader's own
  // copy.
  if (alphaFader_ && alphaFader_->FadingSpeed != FadingSpeed) alphaFader_->FadingSpeed = FadingSpeed;
}

void ImageTimedFader::StopRoutines() {
  ActionTimer::StopRoutines();
  Coroutiner::HaltCoroutine(fadingInRoutine);
  Coroutiner::HaltCoroutine(fadingOutRoutine);
  Coroutiner::HaltCoroutine(delayRoutine);
}

void ImageTimedFader::Activate() {
  // A restart must stop the old delay, fade and hold first, or two routines would drive the same
  // alpha and sequence.
  StopRoutines();
  BeginSequence();
}

void ImageTimedFader::StartFade(bool fadeIn) {
  if (fadeIn)
    fadingInRoutine = Coroutiner::RunCoroutine(Fader::FadeInRoutine(alphaFader_));
  else
    fadingOutRoutine = Coroutiner::RunCoroutine(Fader::FadeOutRoutine(alphaFader_));
}

void ImageTimedFader::StartDelayRoutine(engine::Routine routine) { delayRoutine = Coroutiner::RunCoroutine(std::move(routine)); }

void ImageTimedFader::RaiseFadedIn() { ActionExtentions::InvokeIfNotNull(m_onFadedIn); }
void ImageTimedFader::RaiseFadedOut() { ActionExtentions::InvokeIfNotNull(m_onFadedOut); }

// ---- ExitFader ----

std::shared_ptr<ExitFader> ExitFader::Instance() {
  if (engine::IsAlive(_instance)) return _instance;
  if (auto found = engine::FindObjectOfType<ExitFader>()) {
    _instance = found;
  } else {
    auto object = engine::Object::Create("ExitFader");
    auto added = object->AddComponent<ExitFader>();
    if (!engine::IsAlive(_instance)) _instance = added;  // creation hook deferred during a scene build
  }
  // Also needed for a found instance whose Awake has not registered it; the flag inside makes a
  // repeat do nothing.
  _instance->InitializeOnce();
  return _instance;
}

void ExitFader::Awake() {
  ImageTimedFader::Awake();
  // A further live ExitFader still gets its image fader but does not replace the registered one.
  if (engine::IsAlive(_instance)) return;
  _instance = std::static_pointer_cast<ExitFader>(shared_from_this());
  InitializeOnce();
}

void ExitFader::InitializeOnce() {
  if (isInitialized) return;
  isInitialized = true;
  if (!EnableSceneObjectOnAwake)
    if (auto o = gameObject()) o->SetActive(false);
  if (!EnableScriptOnAwake) SetEnabled(false);
}

// ---- CoverScreen ----

void CoverScreen::Awake() {
  coverScreenImage = GetComponent<engine::ui::Image>();
  if (!coverScreenImage) {
    engine::Log::Error(StringExtensions::Form("{0} has no {1} component attached", "CoverScreen", "Image"));
    return;
  }
  if (shouldSetColorOnAwake) SetColor();
}

void CoverScreen::SetColor() {
  if (!coverScreenImage) return;
  coverScreenImage->color = engine::Color{0, 0, 0, coverScreenImage->color.a};
}

}  // namespace Varnok
