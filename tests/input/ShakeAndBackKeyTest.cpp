// Shake detection from accelerometer series, and the back key's single, double and long
// presses.
#include "CameraFixture.h"

using namespace inputtest;
using Varnok::SE_Thresholds;
using Varnok::InputManagement::BackButtonController;

namespace {

// Each status change is recorded as text with its time, so one comparison checks the kind, the
// order and the moment of the events.
class ShakeTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    detector = engine::Object::Create("Shake")->AddComponent<SE_Thresholds>();
    SE_Thresholds::E_AccelActivityStatusChanged += [this](bool on) {
      events.push_back((on ? "on " : "off ") + Num(static_cast<float>(engine::Time::time())));
    };
    // One frame passes before a test supplies its own readings.
    Step();
  }
  std::shared_ptr<SE_Thresholds> detector;
};

TEST_F(ShakeTest, AScriptedJoltStartsOneShakeThatEndsFourSecondsAfterTheCalm) {
  engine::platform::ScriptPlayer::SetCurrent(std::make_shared<engine::platform::ScriptPlayer>(
      engine::platform::ScriptPlayer::Parse("1.0 accel 0.8 -1 0   # a jolt sideways\n"
                                            "1.1 accel 0 -1 0\n")));
  // Frames are 0.125 s apart. The frame at 1.0 sees the jolt and the one at 1.125 is calm again,
  // so the shake starts at 1 and ends at 1 + 4 = 5. Running for 10 s would also reveal a second
  // shake.
  Step(80);  // 10 s
  EXPECT_EQ(events, (std::vector<std::string>{"on 1", "off 5"}));
}

TEST_F(ShakeTest, ASteadyMovementKeepsAShakeGoingButCannotStartOne) {
  auto shakeFor = [](int frames, float amplitude) {
    // The sign flips each frame while the size stays the same, so the squared sideways part is
    // constant: 0.45 * 0.45 = 0.2025. The y value of -1 is the resting reading.
    for (int i = 0; i < frames; ++i) {
      engine::Sensors::SetAcceleration({i % 2 ? amplitude : -amplitude, -1, 0});
      Step();
    }
  };
  shakeFor(40, 0.45f);  // s about 0.2 g²
  EXPECT_TRUE(events.empty());
  // A single frame of 0.8 gives 0.64, enough to start the shake that five seconds at 0.2 could
  // not.
  engine::Sensors::SetAcceleration({0.8f, -1, 0});
  Step();
  // 80 frames are 10 s, well beyond the 4 s after which a calm shake ends, so a missing "off"
  // shows that the movement renews the time.
  shakeFor(80, 0.45f);
  EXPECT_EQ(events.size(), 1u) << "10 s of s = 0.2 keep it going";
  EXPECT_TRUE(SE_Thresholds::_shaking);

  // Expiring while the movement goes on only renews the time; once calm, it ends next frame.
  SE_Thresholds::ExpireShake();
  shakeFor(1, 0.45f);
  EXPECT_TRUE(SE_Thresholds::_shaking);
  engine::Sensors::SetAcceleration({0, -1, 0});
  // The calm reading gets a frame of its own before the time is expired again; otherwise the
  // detector could still be judging the earlier movement.
  Step();
  SE_Thresholds::ExpireShake();
  Step();
  EXPECT_FALSE(SE_Thresholds::_shaking);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(ShakeTest, TheTuningButtonsStayWithinTheirRanges) {
  // Each row names a button, the static value it changes, a start and the expected result. Rows
  // with equal start and result sit on a limit: 0.01 at the bottom of _awake, 0.5 and 5 around
  // _timeout, 1 at the top of _keepAwake. The others show the step, such as 4 - 0.5 = 3.5.
  struct Case {
    void (SE_Thresholds::*op)();
    float* value;
    float start, expected;
  } cases[] = {
      {&SE_Thresholds::DecrementAwake, &SE_Thresholds::_awake, 0.01f, 0.01f},
      {&SE_Thresholds::IncrementAwake, &SE_Thresholds::_awake, 0.3f, 0.31f},
      {&SE_Thresholds::IncrementTimeout, &SE_Thresholds::_timeout, 5, 5},
      {&SE_Thresholds::DecrementTimeout, &SE_Thresholds::_timeout, 0.5f, 0.5f},
      {&SE_Thresholds::DecrementTimeout, &SE_Thresholds::_timeout, 4, 3.5f},
      {&SE_Thresholds::IncrementKeepAwake, &SE_Thresholds::_keepAwake, 1, 1},
      {&SE_Thresholds::DecrementKeepAwake, &SE_Thresholds::_keepAwake, 0.1f, 0.09f},
  };
  // The start value is written before each press, so no row depends on the one before it.
  for (auto& c : cases) {
    *c.value = c.start;
    ((*detector).*c.op)();
    EXPECT_NEAR(*c.value, c.expected, 1e-6);
  }
  // The panel: hidden at start, shown and live when toggled.
  auto group = detector->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  detector->ToggleClickable();
  EXPECT_EQ(group->alpha, 1);
  EXPECT_TRUE(group->blocksRaycasts);
  detector->ToggleClickable();
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->blocksRaycasts);
}

// The three possible outcomes go into one list with their times, so a test sees which action ran,
// when, and that no other ran beside it.
class BackKeyTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    BackButtonController::ToggleHUDAction += [this] { actions.push_back("hud " + Now()); };
    BackButtonController::CloseFloorplanAction += [this] { actions.push_back("floorplan " + Now()); };
    BackButtonController::BackAction = [this] { actions.push_back("back " + Now()); };
  }
  static std::string Now() { return Num(static_cast<float>(engine::Time::time())); }
  // Escape down for `frames` frames (0.125 s each), then up.
  void Press(int frames = 1) {
    // A queued key takes effect in the next step, so the key is held for frames * 0.125 s and the
    // release falls in the last step. Press() therefore takes two frames, Press(3) four.
    engine::Input::QueueKey(engine::KeyCode::Escape, true);
    Step(frames);
    engine::Input::QueueKey(engine::KeyCode::Escape, false);
    Step();
  }
  std::vector<std::string> actions;
};

TEST_F(BackKeyTest, OneShortPressTogglesTheHudOnceTheDoublePressWindowHasPassed) {
  Press();  // released at 0.375
  Step(3);
  EXPECT_TRUE(actions.empty()) << "not yet at 0.75";
  // These frames are 0.875, 1.0 and 1.125. The action comes at 1.0, which is 0.625 s after the
  // release.
  Step(3);
  EXPECT_EQ(actions, (std::vector<std::string>{"hud 1"}));

  // The flag turns the same single press into the floorplan action. Time is 1.125 here, so the key
  // goes up at 1.375 and the action follows at 2.0.
  BackButtonController::OpenedFloorplan = true;
  Press();
  Step(6);
  EXPECT_EQ(actions, (std::vector<std::string>{"hud 1", "floorplan 2"}));
}

TEST_F(BackKeyTest, TwoShortPressesWithinTheWindowRunTheBackActionAtTheSecondRelease) {
  Press();
  Step();
  // The first release is at 0.375, one idle frame ends at 0.5, the key goes down at 0.625 and up
  // at 0.75. The back action runs in that very frame, without a further wait.
  Press();  // released 0.375 s after the first release
  EXPECT_EQ(actions, (std::vector<std::string>{"back 0.75"}));
  Step(10);
  EXPECT_EQ(actions.size(), 1u) << "no single press follows";
}

TEST_F(BackKeyTest, ALongPressDoesNothingAndEndsARunningWaitSilently) {
  // The limit between short and long lies between 0.25 s, which still counts as short below, and
  // 0.375 s, which does not.
  Press(3);  // held 0.375 s
  Step(10);
  EXPECT_TRUE(actions.empty());
  Press();
  // The first press is short and would toggle the HUD by itself. The long one cancels that wait
  // and adds nothing of its own.
  Press(3);  // a long second press within the window
  Step(10);
  EXPECT_TRUE(actions.empty());
  Press(2);  // held 0.25 s counts as short
  Step(10);
  EXPECT_EQ(actions.size(), 1u);
}

TEST_F(BackKeyTest, AFrozenInputManagerIgnoresTheBackKey) {
  InputManager::forceDisable = true;
  Press();
  // Ten frames are 1.25 s, twice the 0.625 s after which a single press acts, so an empty list is
  // not just a matter of looking too early.
  Step(10);
  EXPECT_TRUE(actions.empty());
}

}  // namespace
