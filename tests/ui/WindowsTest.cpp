/*
 * Builds windows from bare engine objects and checks when they open and close and in which order
 * they raise their events. With animation, a call fires an animator trigger, the state entered
 * plays a clip, and the end of the clip calls back to finish the closing. Without clips the
 * closing is complete when the call returns. The error, loading and acknowledgement windows are
 * opened through static calls once their object has been activated, and the console collects what
 * the engine logs.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "WidgetsFixture.h"
#include "engine/Log.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "ui/widgets/AnimatedWindow.h"
#include "ui/widgets/AnimationEvent.h"
#include "ui/widgets/ConsoleWindow.h"
#include "ui/widgets/PopupWindows.h"
#include "ui/widgets/YesNoDialogBox.h"

using namespace Varnok;

namespace {

class Windows : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    Step();
  }

  // A window template as the scenes build it: animator states entered by the triggers,
  // clips fading the canvas group, the closing and hiding clips firing "close".
  std::shared_ptr<AnimatedWindow> MakeAnimatedWindow() {
    auto o = Inactive("Window");
    o->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
    auto animator = o->AddComponent<engine::ui::Animator>();
    animator->AddState("Closed");
    // The tests trigger "open" both from the closed and from the hidden window, so these
    // transitions must not be tied to one starting state.
    animator->AddTransition("", "open", "Opened");
    animator->AddTransition("", "close", "Closing");
    animator->AddTransition("", "hide", "Hiding");
    animator->onStateEntered += [this](const std::string& s) { states_.push_back(s); };
    auto relay = o->AddComponent<AnimationEvent>();
    auto clips = o->AddComponent<WindowAnimation>();
    // Closing and hiding end in the same "close" event, so the window itself has to remember which
    // of the two it was doing.
    auto fire = [relay] { relay->RunEvent("close"); };
    // A clip gives the alpha to reach, the seconds it takes and what to run at its end. 0.2 s is
    // 12 frames, so the tests' 20 steps see it through.
    clips->SetClip("Opened", {1, 0.2f, nullptr});
    clips->SetClip("Closing", {0, 0.2f, fire});
    clips->SetClip("Hiding", {0, 0.2f, fire});
    auto window = o->AddComponent<AnimatedWindow>();
    // Activating once runs the creation hooks; deactivating again leaves the window closed, as a
    // scene would have it before the first Open.
    o->SetActive(true);
    o->SetActive(false);
    return window;
  }
  // The animator states in the order they were entered, which shows how often a trigger really
  // took effect.
  std::vector<std::string> states_;
};

TEST_F(Windows, AnimationEventRelaysByNameAndRefusesUnknownUnsubscribes) {
  auto relay = engine::Object::Create("Relay")->AddComponent<AnimationEvent>();
  int ran = 0;
  // Kept in a variable because the same callback has to be handed to Subscribe and later to
  // Unsubscribe.
  engine::Callback<void()> action = [&] { ++ran; };
  relay->Subscribe("close", action);
  relay->RunEvent("close");
  relay->RunEvent("other");  // ignored
  relay->Unsubscribe("close", action);
  relay->RunEvent("close");
  EXPECT_EQ(ran, 1);
  try {
    relay->Unsubscribe("missing", action);
    FAIL() << "expected a throw";
  } catch (const std::runtime_error& e) {
    // The text is compared letter for letter, so a change of its wording has to be made in both
    // places.
    EXPECT_STREQ(e.what(), "AnimationEvent does not containt event missing");
  }
}

TEST_F(Windows, AnimatedWindowClosesWhenItsAnimationSaysSoAndHidingRaisesNothing) {
  auto window = MakeAnimatedWindow();
  int closed = 0;
  window->Closed += [&] { ++closed; };
  // Must raise nothing: the count is still expected to be 1 after the real close further down.
  window->Close();  // closed already: nothing
  EXPECT_FALSE(window->gameObject()->activeSelf());

  window->Open();
  EXPECT_TRUE(window->gameObject()->activeSelf());
  EXPECT_TRUE(window->IsOpened());
  Step(20);
  EXPECT_EQ(states_, std::vector<std::string>{"Opened"});
  EXPECT_FLOAT_EQ(window->GetComponent<engine::ui::CanvasGroup>()->alpha, 1.0f);

  window->Close();
  // A second Close while the clip runs is swallowed: Closed is raised once and "Closing" appears
  // once in the states.
  window->Close();
  // Input is cut off as soon as closing starts, not when the clip ends, so nothing can be clicked
  // while the window fades.
  EXPECT_FALSE(window->GetComponent<engine::ui::CanvasGroup>()->interactable);
  EXPECT_TRUE(window->gameObject()->activeSelf());  // the closing animation runs
  Step(20);
  EXPECT_FALSE(window->gameObject()->activeSelf());
  EXPECT_EQ(closed, 1);

  window->Open();
  Step(20);
  // The hiding clip also fires "close" at its end, yet the object has to stay active and Closed
  // must not be raised.
  window->Hide();
  Step(20);
  EXPECT_TRUE(window->gameObject()->activeSelf());  // hidden, still there
  EXPECT_EQ(closed, 1);
  // A hidden window counts as not open, so this plays the opening again and gives back the input
  // that was taken away.
  window->Open();  // plays "open" again
  Step(20);
  EXPECT_EQ(states_, (std::vector<std::string>{"Opened", "Closing", "Opened", "Hiding", "Opened"}));
  EXPECT_TRUE(window->GetComponent<engine::ui::CanvasGroup>()->interactable);
}

TEST_F(Windows, AWindowWithoutAnimationClosesAtOnce) {
  auto o = engine::Object::Create("Plain");
  auto window = o->AddComponent<AnimatedWindow>();
  int closed = 0;
  window->Closed += [&] { ++closed; };
  window->Open();
  // There is no clip to wait for, so the object is deactivated and Closed raised before this
  // returns.
  window->Close();
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(closed, 1);
}

TEST_F(Windows, YesNoDialogAnswersInOrderAndClosesInTheSameCallWithoutClips) {
  for (bool yes : {true, false}) {
    auto o = Inactive("Dialog");
    auto yesButton = engine::Object::Create("Yes", o)->AddComponent<engine::ui::Button>();
    auto noButton = engine::Object::Create("No", o)->AddComponent<engine::ui::Button>();
    auto dialog = o->AddComponent<YesNoDialogBox>();
    dialog->yesButton = yesButton;
    dialog->noButton = noButton;
    o->SetActive(true);
    std::vector<std::string> order;
    dialog->OnYesButtonClicked += [&] { order.push_back("yes"); };
    dialog->OnNoButtonClicked += [&] { order.push_back("no"); };
    dialog->OnAnyButtonClicked += [&](bool a) { order.push_back(a ? "any:true" : "any:false"); };
    dialog->OnWindowClose += [&] { order.push_back("close"); };
    dialog->OnWindowCloseEvent += [&] { order.push_back("inspector"); };
    dialog->ShowWindow();
    (yes ? yesButton : noButton)->onClick();
    // For yes this is "yes", "any:true", "close", "inspector": the handler of the answer runs
    // first, then the common one, and the two close events come last.
    const std::vector<std::string> want = {yes ? "yes" : "no", yes ? "any:true" : "any:false", "close", "inspector"};
    EXPECT_EQ(order, want);
    EXPECT_FALSE(o->activeSelf());
  }
}

TEST_F(Windows, YesNoDialogWithAClosingClipClosesWhenTheClipEnds) {
  auto o = Inactive("Dialog");
  o->AddComponent<engine::ui::CanvasGroup>();
  auto dialog = o->AddComponent<YesNoDialogBox>();
  dialog->WindowOpenAnimation = "DialogOpen";
  dialog->WindowCloseAnimation = "DialogClose";
  o->SetActive(true);  // the dialog adds its animator
  // Added after activation, when the animator that the dialog makes for itself exists.
  auto clips = o->AddComponent<WindowAnimation>();
  clips->SetClip("DialogOpen", {1, 0.1f, nullptr});
  // With a closing animation named, an answer merely starts the clip; this call at its end is what
  // closes the dialog. Without it the dialog would stay up.
  clips->SetClip("DialogClose", {0, 0.1f, [dialog] { dialog->CloseWindow(); }});
  ASSERT_TRUE(o->GetComponent<engine::ui::Animator>());
  int closed = 0;
  dialog->OnWindowClose += [&] { ++closed; };
  dialog->ShowWindow();
  EXPECT_EQ(o->GetComponent<engine::ui::Animator>()->currentState(), "DialogOpen");
  dialog->OnButtonNoClicked();
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(o->activeSelf());
  // Ten frames are 0.17 s, past the clip's 0.1 s.
  Step(10);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(Windows, ATimedErrorWindowIgnoresCloseUntilItsTimeIsUp) {
  auto o = Inactive("ErrorWindow");
  auto label = engine::Object::Create("Label", o)->AddComponent<engine::ui::Text>();
  o->AddComponent<ErrorWindow>()->MessageLabel = label;
  o->SetActive(true);
  ErrorWindow::IOpen("first");
  ErrorWindow::IOpen("replaced");  // open already: only the text changes
  EXPECT_EQ(label->text, "replaced");
  // A window opened without a duration closes at once.
  ErrorWindow::IClose();
  EXPECT_FALSE(o->activeSelf());

  // Three seconds are 180 frames. The close after 60 is ignored, and after 60 + 125 = 185 the
  // window has closed by itself.
  ErrorWindow::IOpenForDuration("Could not open the tour", 3);
  Step(60);
  ErrorWindow::IClose();
  EXPECT_TRUE(o->activeSelf());
  Step(125);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_FALSE(ErrorWindow::Instance()->isCountingDown());
  // Opening without a message puts the default text back, so the timed message does not linger.
  ErrorWindow::Instance()->Open();
  EXPECT_EQ(label->text, "Error!");
}

TEST_F(Windows, ALoadingWindowReopenedInTimeStaysOpenAndItsCircleTurnsClockwise) {
  auto o = Inactive("LoadingWindow");
  auto circle = engine::Object::Create("Circle", o)->AddComponent<engine::ui::Image>();
  auto window = o->AddComponent<LoadingWindow>();
  window->LoadingCircle = circle;
  o->SetActive(true);
  LoadingWindow::IOpen("Loading the tour");
  LoadingWindow::ICloseDelayed(2);
  Step(60);
  // Reopening has to cancel the close that is due at frame 120; the check comes at 60 + 150 = 210,
  // well after it.
  LoadingWindow::IOpen("Still loading");
  Step(150);
  EXPECT_TRUE(o->activeSelf());
  // The angle about z comes back between -180 and 180 degrees, so its sign gives the direction
  // only while the turn is less than half a circle past a full one. A change of the turning speed
  // or of the number of steps can flip it.
  const float turned = glm::degrees(glm::roll(circle->gameObject()->localRotation));
  EXPECT_LT(turned, 0.0f);  // clockwise
  LoadingWindow::ICloseDelayed(2);
  Step(125);
  EXPECT_FALSE(o->activeSelf());
  window->ResetLoadingCircleAngle();
  // Compared exactly, so the reset has to set the rotation and not turn it back.
  EXPECT_EQ(circle->gameObject()->localRotation, glm::quat(1, 0, 0, 0));
}

TEST_F(Windows, AnAcknowledgementRunsItsAnswerOnce) {
  auto o = Inactive("AcknowledgementWindow");
  auto yes = engine::Object::Create("Yes", o)->AddComponent<engine::ui::Button>();
  auto no = engine::Object::Create("No", o)->AddComponent<engine::ui::Button>();
  auto window = o->AddComponent<AcknowledgementWindow>();
  window->YesButton = yes;
  window->NoButton = no;
  o->SetActive(true);
  int yeses = 0, nos = 0;
  AcknowledgementWindow::IOpen([&] { ++yeses; }, [&] { ++nos; }, "Delete the tour?");
  yes->onClick();
  // Calls the handler directly, which works even though the window is closed by now; the answer
  // must already have been used up.
  yes->onClick();
  EXPECT_EQ(yeses, 1);
  EXPECT_EQ(nos, 0);
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(Windows, TheConsoleKeepsAtMostItsMaximumOfMessages) {
  auto o = engine::Object::Create("Console");
  auto label = engine::Object::Create("Output", o)->AddComponent<engine::ui::Text>();
  auto console = o->AddComponent<ConsoleWindow>();
  console->OutputText = label;
  // Lines logged before this frame would not be collected.
  Step();  // starts listening
  for (int i = 0; i < 130; ++i) engine::Log::Info("line " + std::to_string(i));
  Step();
  EXPECT_EQ(console->count(), 100);
  EXPECT_NE(label->text.find("line 99\n"), std::string::npos);
  EXPECT_EQ(label->text.find("line 100"), std::string::npos);
}

TEST_F(Windows, TheConsoleShowsTheLogsStackTracesOnlyWhenAskedTo) {
  engine::Log::SetStackTraceType(engine::LogLevel::Warning, engine::StackTraceType::Full);
  for (bool withTraces : {false, true}) {
    auto o = engine::Object::Create("Console");
    auto console = o->AddComponent<ConsoleWindow>();
    console->LogStackTrace = withTraces;
    Step();
    engine::Log::Warning("traced warning");
    Step();
    // Searching backwards from position 0 finds a match only at the very start, so this asks
    // whether the text begins with the message.
    EXPECT_EQ(console->text().rfind("traced warning\n", 0), 0u);
    EXPECT_EQ(console->text().find("    at ") != std::string::npos, withTraces);
    // Takes this console out of the scene so that the next round logs to its own console alone.
    engine::DestroyImmediate(o);
  }
  // The setting belongs to the log and not to this test, so it is put back for the tests that
  // follow. The checks above do not return on failure, so this line is still reached.
  engine::Log::SetStackTraceType(engine::LogLevel::Warning, engine::StackTraceType::None);
}

}  // namespace
