#pragma once
// Fading UI graphics in and out, and sequencing a fade with a hold time.
//
// A Fader moves the alpha of a graphic toward a target each frame: one step sets the
// alpha a to a + (target - a) * clamp(deltaTime * FadingSpeed, 0, 1). A full fade in steps
// toward 1.1 while the alpha is below 1 (so it ends in finite time, possibly slightly above
// 1), then raises OnFadedIn; a fade out steps toward -0.1 while the alpha is above 0.
// The test comes before the step, so a fade that is already complete ends in its first step.
//
// ActionTimer holds for Duration seconds (optionally until its object is clicked), then
// finishes: its object is left, deactivated or destroyed (DeactivationType), OnFinished is
// raised and IsBusy cleared. The timed faders run one of four orders (FadeType) of fade,
// hold and fade:
//   FadeIn             fade in, hold, finish
//   FadeOut            hold, fade out, finish
//   FadeInThenFadeOut  fade in, hold, fade out, finish
//   FadeOutThenFadeIn  fade out, hold, fade in, finish
// after an optional StartDelay (seconds, or frames with DelayInFrames). Each raises its own
// OnFadedIn / OnFadedOut when a fade of that direction ends. The image fader runs its
// routines on the shared routine host and can be restarted while busy; the graphic fader
// runs its fades on its own component. Holds always run on the shared host.
// Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

enum class FadeType { FadeIn = 0, FadeOut = 1, FadeInThenFadeOut = 2, FadeOutThenFadeIn = 3 };
enum class DeactivationType { Nothing = 0, Disable = 1, Destroy = 2 };

class Fader {
 public:
  virtual ~Fader() = default;
  engine::Delegate<void()> OnFadedIn;
  engine::Delegate<void()> OnFadedOut;
  float FadingSpeed = 1.0f;

  virtual float Alpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
  virtual void LerpAlphaToValue(float value);
  virtual bool IsFullyVisible() const { return Alpha() >= 1.0f; }
  virtual bool IsFullyInvisible() const { return Alpha() <= 0.0f; }
  virtual bool IsFadedOut(float alphaLimit) const { return Alpha() <= alphaLimit; }
  virtual bool IsFadedIn(float alphaLimit) const { return Alpha() >= alphaLimit; }

  // The routines keep the fader alive while they run.
  static engine::Routine FadeInRoutine(std::shared_ptr<Fader> fader);
  static engine::Routine FadeOutRoutine(std::shared_ptr<Fader> fader);
};

// Moves the alpha of one graphic, keeping its colour.
class SingleGraphicFader : public Fader {
 public:
  SingleGraphicFader(std::shared_ptr<engine::ui::Graphic> graphic, float fadingSpeed);
  float Alpha() const override { return graphic_->color.a; }
  void SetAlpha(float alpha) override { graphic_->color.a = alpha; }
  void SetImageAlphaValue(float value) { SetAlpha(value); }

 private:
  std::shared_ptr<engine::ui::Graphic> graphic_;
};

class SingleImageFader : public SingleGraphicFader {
 public:
  SingleImageFader(std::shared_ptr<engine::ui::Image> image, float fadingSpeed)
      : SingleGraphicFader(std::move(image), fadingSpeed) {}
};

class IFader {
 public:
  virtual ~IFader() = default;
  virtual engine::Delegate<void()>& OnFadedIn() = 0;
  virtual engine::Delegate<void()>& OnFadedOut() = 0;
  virtual void FadeIn() = 0;
  virtual void FadeOut() = 0;
};

class ActionTimer : public engine::Component {
 public:
  engine::Delegate<void()> OnFinished;
  DeactivationType deactivationType = DeactivationType::Nothing;
  bool IsBusy = false;
  bool StartOnAwake = false;
  bool DisableOnAwake = true;
  float Duration = 1.0f;
  bool WaitForUserInput = false;

  virtual void StopRoutines();
  virtual void Activate();
  virtual void TriggerInput();
  void Start() override;
  bool waitingForInput() const { return waitingForInput_; }

 protected:
  virtual void OnReadyToProceed();
  void StartHold();
  void OnFullyFinished();
  engine::Coroutine durationCounterRoutine;

 private:
  static engine::Routine Hold(std::weak_ptr<ActionTimer> self, float duration);
  bool waitingForInput_ = false;
};

class GraphicTimedFader : public ActionTimer {
 public:
  bool DelayInFrames = false;
  float StartDelay = 0;
  float FadingSpeed = 1.0f;
  FadeType FadingType = FadeType::FadeIn;
  engine::Delegate<void()> OnFadedOut;
  engine::Delegate<void()> OnFadedIn;

  void Awake() override;
  void Activate() override;
  std::shared_ptr<SingleGraphicFader> fader() const { return fader_; }

 protected:
  void OnReadyToProceed() override;

 private:
  static engine::Routine Sequence(std::weak_ptr<GraphicTimedFader> self);
  void RunActivationAction();
  void FadedIn();
  void FadedOut();
  std::shared_ptr<SingleGraphicFader> fader_;
};

class ImageTimedFader : public ActionTimer, public IFader {
 public:
  bool DelayInFrames = false;
  float StartDelay = 0;
  float FadingSpeed = 1.0f;
  FadeType FadingType = FadeType::FadeIn;
  float initialAlpha = 0.0f;
  engine::Delegate<void()> m_onFadedOut;
  engine::Delegate<void()> m_onFadedIn;

  engine::Delegate<void()>& OnFadedIn() override { return m_onFadedIn; }
  engine::Delegate<void()>& OnFadedOut() override { return m_onFadedOut; }
  void FadeIn() override { Activate(); }
  void FadeOut() override { Activate(); }

  void Awake() override;
  void Update() override;
  void Activate() override;
  void StopRoutines() override;
  std::shared_ptr<SingleImageFader> fader() const { return fader_; }

 protected:
  void OnReadyToProceed() override;

 private:
  static engine::Routine Delay(std::weak_ptr<ImageTimedFader> self);
  void RunActivationAction();
  void FadedIn();
  void FadedOut();
  std::shared_ptr<SingleImageFader> fader_;
  engine::Coroutine fadingInRoutine, fadingOutRoutine, delayRoutine;
};

}  // namespace Varnok
