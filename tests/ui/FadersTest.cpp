/*
 * Runs fades frame by frame and checks how many frames they take, which events they raise and in
 * what order, and what alpha they leave. Plain faders are driven by routines started through
 * Coroutiner; timed faders wrap such a fader in a sequence of delay, fades, hold and finish that
 * Activate starts. A routine's first step runs inside the call that starts it, so listeners have
 * to be attached before that call. Several tests reset the engine between cases and then step
 * once, so that the frame time is settled before anything is counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsFixture.h"
#include "engine/ui/Button.h"
#include "foundation/singletons/Coroutiner.h"
#include "ui/widgets/Faders.h"

using namespace Varnok;
using widgetstest::WidgetsTest;

namespace {

class Faders : public WidgetsTest {};

struct FadeCase {
  float startAlpha;
  float speed;
  bool fadeIn;
  int frames;  // routine steps until the event, the first one inside the start call
};

TEST_F(Faders, AFullFadeTakesItsFrameCountAtSixtyFramesASecond) {
  // For speed 1 the gap to 1.1 shrinks by 1/60 a step. It is 1.1 x (59/60)^142, about 0.1011,
  // after 142 steps and about 0.0995 after 143, so alpha first passes 1 on step 143. At speed 60
  // the factor is 60/60, and a single step lands on 1.1.
  const FadeCase cases[] = {
      {0.0f, 1.0f, true, 143},   // 1/60 of the way to 1.1 each frame
      {1.0f, 1.0f, false, 143},  // the mirror image toward -0.1
      {0.0f, 60.0f, true, 1},    // one frame covers the whole distance
      {1.0f, 1.0f, true, 0},     // already visible: raised at once, alpha untouched
  };
  for (const FadeCase& c : cases) {
    engine::Engine::Get().Reset();
    Step();  // a frame time of 1/60 from now on
    auto image = engine::Object::Create("Img")->AddComponent<engine::ui::Image>();
    image->color = {0.2f, 0.4f, 0.6f, c.startAlpha};
    auto fader = std::make_shared<SingleImageFader>(image, c.speed);
    int raised = 0;
    long long raisedAt = -1;
    // One counter serves both events, so a fade that also raised the opposite event by then would
    // show as 2.
    auto done = [&] {
      ++raised;
      raisedAt = engine::Time::frameCount();
    };
    // Attached before the routine starts, because a fade with nothing to do raises its event
    // inside RunCoroutine.
    fader->OnFadedIn += done;
    fader->OnFadedOut += done;
    const long long start = engine::Time::frameCount();
    Coroutiner::RunCoroutine(c.fadeIn ? Fader::FadeInRoutine(fader) : Fader::FadeOutRoutine(fader));
    StepUntil([&] { return raised > 0; }, 400);
    ASSERT_EQ(raised, 1) << c.frames;
    EXPECT_EQ(raisedAt - start, c.frames) << "start " << c.startAlpha << " speed " << c.speed;
    // A fade may write alpha only; the other channels keep the values they were given.
    EXPECT_FLOAT_EQ(image->color.r, 0.2f);
    EXPECT_FLOAT_EQ(image->color.b, 0.6f);
    if (c.frames == 0) {
      EXPECT_EQ(image->color.a, 1.0f);
    } else if (c.fadeIn) {
      EXPECT_GE(image->color.a, 1.0f);
      EXPECT_LE(image->color.a, c.speed > 1 ? 1.1f : 1.01f);  // not clamped: the last step may pass 1
    } else {
      EXPECT_LE(image->color.a, 0.0f);
    }
  }
}

TEST_F(Faders, MultiImageFaderReadsTheFirstAndWritesEveryImage) {
  auto a = engine::Object::Create("A")->AddComponent<engine::ui::Image>();
  auto b = engine::Object::Create("B")->AddComponent<engine::ui::Image>();
  a->color.a = 0.25f;
  b->color.a = 0.9f;
  MultiImageFader fader({a, b}, 1);
  // The two images start at different alphas, so 0.25 shows that the first one is read and not an
  // average or the last.
  EXPECT_FLOAT_EQ(fader.Alpha(), 0.25f);
  fader.SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(a->color.a, 0.5f);
  EXPECT_FLOAT_EQ(b->color.a, 0.5f);
}

TEST_F(Faders, RepeatedFadesRunTheirCountAndToAlphaFadesStopAtTheirTarget) {
  Step();
  auto image = engine::Object::Create("Img")->AddComponent<engine::ui::Image>();
  image->color.a = 0;
  // Speed 30 at 60 frames a second covers half of the remaining distance each step.
  auto fader = std::make_shared<SingleImageFader>(image, 30.0f);
  int in = 0, out = 0;
  fader->OnFadedIn += [&] { ++in; };
  fader->OnFadedOut += [&] { ++out; };
  auto twice = Coroutiner::RunCoroutine(Fader::FadeOutAndInRoutine(fader, 2));
  StepUntil([&] { return out == 2; });
  // Both fade-ins are already counted when the second fade-out arrives, so a round fades in first
  // and out second.
  EXPECT_EQ(in, 2);
  // A count of zero ends without a single fade, so neither counter may move.
  Coroutiner::RunCoroutine(Fader::FadeOutAndInRoutine(fader, 0));
  Step(5);
  EXPECT_EQ(in, 2);

  image->color.a = 0;
  Coroutiner::RunCoroutine(Fader::FadeInToAlphaRoutine(fader, 0.5f));
  EXPECT_LT(StepUntil([&] { return in == 3; }), 1000);  // geometric steps never stall it
  EXPECT_FLOAT_EQ(image->color.a, 0.5f);
}

// A timed fader on an inactive object, its values set before its hooks run.
template <class F>
std::shared_ptr<F> MakeTimed(FadeType type, float alpha, float speed = 60.0f) {
  auto o = engine::Object::Create("Timed");
  o->SetActive(false);
  o->AddComponent<engine::ui::Image>()->color.a = alpha;
  auto f = o->template AddComponent<F>();
  f->FadingType = type;
  f->FadingSpeed = speed;
  // Only ImageTimedFader has this field, so the line is compiled for that type alone. It is set to
  // the alpha the image already has.
  if constexpr (std::is_same_v<F, ImageTimedFader>) f->initialAlpha = alpha;
  return f;
}

// The events of a timed fader in the order they came, with the frame of each.
template <class F>
std::vector<std::string>& Record(const std::shared_ptr<F>& f, std::vector<std::string>& log) {
  // The handlers hold a reference to `log`, so the caller's vector has to outlive the events. An
  // entry reads like "in@12", the event and its frame.
  auto at = [&log](const char* what) {
    return [&log, what] { log.push_back(std::string(what) + "@" + std::to_string(engine::Time::frameCount())); };
  };
  // The image fader reaches its events through functions and the graphic fader has them as
  // members, which is why the two branches differ only in spelling.
  if constexpr (std::is_same_v<F, ImageTimedFader>) {
    f->OnFadedIn() += at("in");
    f->OnFadedOut() += at("out");
  } else {
    f->OnFadedIn += at("in");
    f->OnFadedOut += at("out");
  }
  f->OnFinished += at("finished");
  return log;
}

template <class F>
class TimedFaders : public WidgetsTest {};
using Kinds = ::testing::Types<ImageTimedFader, GraphicTimedFader>;
// Each TYPED_TEST below runs once per fader type. The base class depends on the type there, so its
// helpers have to be named as WidgetsTest::Step and not just Step.
TYPED_TEST_SUITE(TimedFaders, Kinds);

TYPED_TEST(TimedFaders, EachOrderRunsItsFadesAndHoldsThenFinishes) {
  struct Case {
    FadeType type;
    float alpha;
    std::vector<std::string> events;  // without frames
  } cases[] = {
      {FadeType::FadeIn, 0, {"in", "finished"}},
      {FadeType::FadeOut, 1, {"out", "finished"}},
      {FadeType::FadeInThenFadeOut, 0, {"in", "out", "finished"}},
      {FadeType::FadeOutThenFadeIn, 1, {"out", "in", "finished"}},
  };
  for (const Case& c : cases) {
    engine::Engine::Get().Reset();
    WidgetsTest::Step();
    auto f = MakeTimed<TypeParam>(c.type, c.alpha);
    f->Duration = 0.5f;  // 30 frames
    std::vector<std::string> log;
    Record(f, log);
    f->gameObject()->SetActive(true);
    WidgetsTest::Step();  // Start: the timer hides its object until activated
    f->Activate();
    EXPECT_TRUE(f->IsBusy);
    WidgetsTest::StepUntil([&] { return !f->IsBusy; }, 200);
    std::vector<std::string> names;
    // Cuts the "@frame" part off, as only the order matters here.
    for (auto& e : log) names.push_back(e.substr(0, e.find('@')));
    EXPECT_EQ(names, c.events) << static_cast<int>(c.type);
    EXPECT_FALSE(f->IsBusy);
  }
}

TYPED_TEST(TimedFaders, AStepTheOrderCannotReachFinishesTheSequence) {
  WidgetsTest::Step();
  auto f = MakeTimed<TypeParam>(FadeType::FadeIn, 0);
  // A hold of 100 s is 6000 frames, so a sequence that ends within the 30 steps below cannot have
  // ended by its hold.
  f->Duration = 100;
  std::vector<std::string> log;
  Record(f, log);
  f->gameObject()->SetActive(true);
  WidgetsTest::Step();
  f->Activate();
  WidgetsTest::StepUntil([&] { return !log.empty(); });  // faded in, holding
  testsupport::LogCapture capture;
  Varnok::Coroutiner::RunCoroutine(Fader::FadeOutRoutine(f->fader()));  // someone else fades it out
  WidgetsTest::StepUntil([&] { return !f->IsBusy; }, 30);
  EXPECT_FALSE(f->IsBusy);
  // The outside fade runs on the sequence's own fader, so its event is logged too: in, out,
  // finished.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].substr(0, log[2].find('@')), "finished");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "WARNING: This state should be impossible to reach"));
}

TYPED_TEST(TimedFaders, WithoutAGraphicAnActivationFailsAndALaterOneWorks) {
  auto o = engine::Object::Create("Bare");
  o->SetActive(false);
  auto f = o->template AddComponent<TypeParam>();
  f->FadingSpeed = 60;
  // Capturing starts before the object is switched on, because the missing graphic is reported
  // during activation.
  testsupport::LogCapture capture;
  o->SetActive(true);
  const char* message = std::is_same_v<TypeParam, ImageTimedFader> ? "Image required by ImageTimedFader was not found"
                                                                   : "Graphic required by GraphicTimedFader was not found";
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, message));
  WidgetsTest::Step();
  int finished = 0;
  f->OnFinished += [&] { ++finished; };
  f->Activate();
  EXPECT_FALSE(f->IsBusy);
  EXPECT_EQ(finished, 1);  // whoever waits for the fader goes on
  // The graphic is looked for again on the next activation, so adding one now is enough for a full
  // run.
  o->template AddComponent<engine::ui::Image>()->color.a = 0;
  f->Activate();
  EXPECT_TRUE(f->IsBusy);
  WidgetsTest::StepUntil([&] { return finished > 1; }, 200);
  EXPECT_EQ(finished, 2);
}

TEST_F(Faders, AFadeOutCoverStaysVisibleForItsDurationThenFadesOut) {
  Step();
  auto f = MakeTimed<ImageTimedFader>(FadeType::FadeOut, 1, 1);  // Duration 1 s by default
  auto image = f->template GetComponent<engine::ui::Image>();
  f->gameObject()->SetActive(true);
  f->Activate();
  // A cover holds first and fades afterwards. The default second is 60 frames, so after 59 alpha
  // is still exactly 1, and three frames later the fade has begun.
  Step(59);
  EXPECT_EQ(image->color.a, 1.0f);
  Step(3);
  EXPECT_LT(image->color.a, 1.0f);
}

TEST_F(Faders, AFrameDelayTruncatesItsCount) {
  for (float delay : {2.7f, 0.0f}) {
    engine::Engine::Get().Reset();
    Step();
    auto f = MakeTimed<ImageTimedFader>(FadeType::FadeIn, 0);
    f->DelayInFrames = true;
    f->StartDelay = delay;
    auto image = f->template GetComponent<engine::ui::Image>();
    f->gameObject()->SetActive(true);
    f->Activate();
    int framesBeforeFade = 0;
    while (image->color.a == 0 && framesBeforeFade < 10) {
      Step();
      ++framesBeforeFade;
    }
    // 2.7 is cut to 2 frames where rounding would give 3. With no delay the first fade step
    // happens inside Activate, so the loop is not entered at all.
    EXPECT_EQ(framesBeforeFade, delay > 0 ? 2 : 0) << delay;
  }
}

TEST_F(Faders, WaitingForInputIgnoresEarlyClicksAndGoesOnAfterTheHold) {
  Step();
  auto f = MakeTimed<ImageTimedFader>(FadeType::FadeIn, 0);
  f->WaitForUserInput = true;
  f->DisableOnAwake = false;
  int finished = 0;
  f->OnFinished += [&] { ++finished; };
  f->gameObject()->SetActive(true);
  Step();  // Start adds the click listener
  auto trigger = f->template GetComponent<engine::ui::EventTrigger>();
  ASSERT_TRUE(trigger);
  f->Activate();
  Step(10);
  // Ten frames into a hold of 60 the click must be forgotten and not saved up: after 60 more
  // frames the fader is still waiting.
  trigger->onPointerClick();  // during the hold: ignored
  Step(60);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(f->waitingForInput());
  trigger->onPointerClick();
  // The accepted click finishes the sequence within the call, with no further frame.
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(f->IsBusy);
}

TEST_F(Faders, DestroyIsRequestedBeforeOnFinishedInTheSameCall) {
  Step();
  // An image already at alpha 1 has nothing to fade in and the hold is zero, so the whole sequence
  // fits into Activate.
  auto f = MakeTimed<ImageTimedFader>(FadeType::FadeIn, 1);
  f->deactivationType = DeactivationType::Destroy;
  f->Duration = 0;
  int finished = 0;
  f->OnFinished += [&] { ++finished; };
  f->gameObject()->SetActive(true);
  f->Activate();
  EXPECT_EQ(finished, 1);  // no hold: finished within the activation, destroy pending
  // Destruction takes effect with the next frame, so listeners of OnFinished still find a live
  // object.
  EXPECT_TRUE(engine::IsAlive(f->gameObject()));
  Step();
  EXPECT_FALSE(engine::IsAlive(f->gameObject()));
}

TEST_F(Faders, ExitFaderIsFoundOrMadeOnceAndCoverScreenTurnsItsImageBlack) {
  // The instance is static and may be left from elsewhere; resetting before and after keeps this
  // test and later ones independent.
  ExitFader::Reset();
  auto made = ExitFader::Instance();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->gameObject()->name(), "ExitFader");
  EXPECT_EQ(ExitFader::Instance(), made);

  auto o = Inactive("Cover");
  auto image = o->AddComponent<engine::ui::Image>();
  image->color = {0.5f, 0.7f, 0.9f, 0.4f};
  o->AddComponent<CoverScreen>();
  o->SetActive(true);
  EXPECT_EQ(image->color.r, 0.0f);
  EXPECT_EQ(image->color.g, 0.0f);
  // Only the colour turns black. The cover keeps its own alpha, so a half-transparent image stays
  // so.
  EXPECT_FLOAT_EQ(image->color.a, 0.4f);
  ExitFader::Reset();
}

}  // namespace
