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
// runs its fades on its own component. Holds always run on the shared host. A step that
// the order cannot reach (a fade out of a FadeIn fader, moved by someone else) is logged
// and finishes the sequence. An activation without a graphic on the object fails (logged)
// and finishes at once (OnFinished, IsBusy cleared); a later activation looks for the
// graphic again.
// Main thread only.
#include <memory>
#include <vector>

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
  // Toward finalAlpha; a step that no longer gets closer ends the fade at finalAlpha.
  static engine::Routine FadeInToAlphaRoutine(std::shared_ptr<Fader> fader, float finalAlpha);
  static engine::Routine FadeOutToAlphaRoutine(std::shared_ptr<Fader> fader, float finalAlpha);
  // nubmerOfFades times a full fade in, then a full fade out; none for 0 or less.
  static engine::Routine FadeOutAndInRoutine(std::shared_ptr<Fader> fader, int nubmerOfFades);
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

// Reads the alpha of the first image, writes it to all of them. Needs at least one image.
class MultiImageFader : public Fader {
 public:
  MultiImageFader(std::vector<std::shared_ptr<engine::ui::Image>> imagesFaded, float fadingSpeed);
  float Alpha() const override { return images_.front()->color.a; }
  void SetAlpha(float alpha) override;

 private:
  std::vector<std::shared_ptr<engine::ui::Image>> images_;
};

// The cover contract shared by the timed image fader and the radial wipe: FadeIn covers
// and raises OnFadedIn when covered, FadeOut uncovers and raises OnFadedOut when clear.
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

// What the two timed faders share: the delay, the one table of steps by FadingType and the
// reaction to their alpha fader's events. The kinds differ in where their routines run.
class TimedFader : public ActionTimer {
 public:
  bool DelayInFrames = false;
  float StartDelay = 0;
  float FadingSpeed = 1.0f;
  FadeType FadingType = FadeType::FadeIn;

 protected:
  // Where a step of the table leads.
  enum class Step { FadeIn, FadeOut, Hold, Finish, Impossible };
  struct Steps {
    Step onActivation, whenFadedIn, atEndOfHold, whenFadedOut;
  };
  static const Steps& StepsFor(FadeType type);

  // Builds the alpha fader over the object's graphic (logging when there is none) and
  // subscribes to it. True when the fader exists.
  bool EnsureFader();
  virtual std::shared_ptr<Fader> MakeFader() = 0;
  virtual const char* MissingGraphicMessage() const = 0;
  // Starts a fade routine or the start delay on the kind's host.
  virtual void StartFade(bool fadeIn) = 0;
  virtual void StartDelayRoutine(engine::Routine routine) = 0;
  virtual void RaiseFadedIn() = 0;
  virtual void RaiseFadedOut() = 0;

  // Activates, waits StartDelay, then runs the activation step.
  void BeginSequence();
  void OnReadyToProceed() override;
  std::shared_ptr<Fader> alphaFader_;

 private:
  void Run(Step step);
  void FadedIn();
  void FadedOut();
};

class GraphicTimedFader : public TimedFader {
 public:
  engine::Delegate<void()> OnFadedOut;
  engine::Delegate<void()> OnFadedIn;

  void Awake() override;
  void Activate() override;
  std::shared_ptr<SingleGraphicFader> fader() const { return std::static_pointer_cast<SingleGraphicFader>(alphaFader_); }

 protected:
  std::shared_ptr<Fader> MakeFader() override;
  const char* MissingGraphicMessage() const override { return "Graphic required by {0} was not found in this object"; }
  void StartFade(bool fadeIn) override;
  void StartDelayRoutine(engine::Routine routine) override { StartCoroutine(std::move(routine)); }
  void RaiseFadedIn() override;
  void RaiseFadedOut() override;
};

class ImageTimedFader : public TimedFader, public IFader {
 public:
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
  std::shared_ptr<SingleImageFader> fader() const { return std::static_pointer_cast<SingleImageFader>(alphaFader_); }

 protected:
  std::shared_ptr<Fader> MakeFader() override;
  const char* MissingGraphicMessage() const override { return "Image required by {0} was not found in this object"; }
  void StartFade(bool fadeIn) override;
  void StartDelayRoutine(engine::Routine routine) override;
  void RaiseFadedIn() override;
  void RaiseFadedOut() override;

 private:
  engine::Coroutine fadingInRoutine, fadingOutRoutine, delayRoutine;
};

// The one exit cover of the app, found or made on demand.
class ExitFader : public ImageTimedFader {
 public:
  bool EnableSceneObjectOnAwake = true;
  bool EnableScriptOnAwake = true;

  // The registered instance; else one found in the scene, else a new object named
  // "ExitFader" carrying one. Initialised once.
  static std::shared_ptr<ExitFader> Instance();
  static void Reset() { _instance.reset(); }

  void Awake() override;

 private:
  void InitializeOnce();
  bool isInitialized = false;
  static inline std::shared_ptr<ExitFader> _instance;
};

// Turns the cover image on its object black, keeping its alpha.
class CoverScreen : public engine::Component {
 public:
  bool shouldSetColorOnAwake = true;
  void Awake() override;
  void SetColor();

 private:
  std::shared_ptr<engine::ui::Image> coverScreenImage;
};

// Deactivates its own object (bound to animation events).
class Deactivator : public engine::Component {
 public:
  void Deactivate() {
    if (auto o = gameObject()) o->SetActive(false);
  }
};

}  // namespace Varnok
