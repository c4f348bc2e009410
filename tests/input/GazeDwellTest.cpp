// Clicking by looking: the gaze trigger over the input manager's pointed object, and the UI
// control dwell driven by the VR module's pointer entering and leaving a button, with the
// shared loading ring.
#include "InputFixture.h"

#include "ui/gaze/GazeDwell.h"

using namespace inputtest;
using Varnok::GazeLoadingCursor;
using Varnok::GazeTrigger;
using Varnok::GazeTriggerable;
using Varnok::GazeUIControl;

namespace {

// Drives the trigger once per frame after the input manager has looked.
struct TriggerDriver : engine::Component {
  std::shared_ptr<GazeTrigger> trigger;
  void LateUpdate() override { trigger->UpdateTrigger(); }
};

class GazeDwellTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    GazeTrigger::ResetStatics();
    auto ringObject = engine::Object::Create("GazeLoadingCursor");
    ringObject->AddComponent<engine::ui::Image>()->fillAmount = 0;
    ring = ringObject->AddComponent<GazeLoadingCursor>();
    ring->Hide();
  }
  void TearDown() override {
    engine::Time::SetTimeScale(1);
    InputTest::TearDown();
  }

  // A button in the VR module's sight with a dwell, counting its clicks.
  std::shared_ptr<engine::Object> DwellButton() {
    auto o = Target("DwellButton", {100, 100}, {100, 100}, "UI");
    o->AddComponent<engine::ui::Button>()->onClick += [this] { ++clicks; };
    o->AddComponent<GazeUIControl>()->RequireVRMode = true;
    return o;
  }
  void EnterVrMode() {
    InputManager::CBD_VRMode = true;
    manager->Refresh();
  }
  void LookAt(glm::vec2 p) { vr->LaserPointerInput = p; }
  // Steps until the time has passed, in frames of kDt.
  static void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kDt + 0.5)); }
  float RingFill() const { return ring->loadingCircleImage->fillAmount; }

  std::shared_ptr<GazeLoadingCursor> ring;
  int clicks = 0;
};

TEST_F(GazeDwellTest, InVrModeAButtonUnderTheGazeClicksOnceAfterTheDelayAndTheFill) {
  EnterVrMode();
  DwellButton();
  LookAt({150, 150});
  StepSeconds(1.0);
  EXPECT_FALSE(ring->isShown) << "still in the delay";
  StepSeconds(0.5);
  EXPECT_TRUE(ring->isShown);
  EXPECT_GT(RingFill(), 0.0f);
  EXPECT_LT(RingFill(), 1.0f);
  EXPECT_EQ(clicks, 0);
  StepSeconds(0.5);
  EXPECT_EQ(clicks, 0) << "2 s in: not yet";
  StepSeconds(0.5);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ring->isShown);

  // Staying on it clicks no more; leaving and coming back dwells again.
  StepSeconds(4);
  EXPECT_EQ(clicks, 1);
  LookAt({350, 350});
  Step(2);
  LookAt({150, 150});
  StepSeconds(2.5);
  EXPECT_EQ(clicks, 2);
}

TEST_F(GazeDwellTest, LeavingDuringTheFillHidesTheRingAndEnteringAgainNeedsTheFullDelay) {
  EnterVrMode();
  DwellButton();
  LookAt({150, 150});
  StepSeconds(1.5);
  ASSERT_TRUE(ring->isShown);
  const float fill = RingFill();
  LookAt({350, 350});
  Step();
  EXPECT_FALSE(ring->isShown);
  EXPECT_FALSE(ring->gameObject()->activeSelf());
  ring->SetProgress(0.9f);  // a late step after the hide changes nothing
  EXPECT_EQ(RingFill(), fill);
  StepSeconds(3);
  EXPECT_EQ(clicks, 0);

  LookAt({150, 150});
  StepSeconds(1.0);
  EXPECT_FALSE(ring->isShown) << "the delay starts over";
  StepSeconds(1.5);
  EXPECT_EQ(clicks, 1);
}

TEST_F(GazeDwellTest, PausedGameTimeHoldsTheDelayButNotTheFillNorTheSpinningCursor) {
  EnterVrMode();
  DwellButton();
  auto spinner = engine::Object::Create("Spinner");
  spinner->AddComponent<Varnok::CursorRotator>();
  LookAt({150, 150});
  Step();
  engine::Time::SetTimeScale(0);
  StepSeconds(3);
  EXPECT_FALSE(ring->isShown);
  const float turned = glm::degrees(glm::angle(spinner->localRotation));
  EXPECT_NEAR(turned, 10.0f * 3.125f, 0.01f) << "10 degrees per unscaled second";
  EXPECT_NEAR(glm::axis(spinner->localRotation).z, 1.0f, 1e-4f);

  engine::Time::SetTimeScale(1);
  StepSeconds(1.25);
  ASSERT_TRUE(ring->isShown);
  engine::Time::SetTimeScale(0);
  StepSeconds(1.25);
  EXPECT_FALSE(ring->isShown) << "the fill ran to its end and pressed";
  EXPECT_EQ(clicks, 0) << "the release waits 0.1 s of game time";
  engine::Time::SetTimeScale(1);
  Step(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(GazeDwellTest, InFlatModeAControlThatAsksForVrModeDoesNotDwell) {
  DwellButton();
  Varnok::HaxInputModule::_centerPosOverride = {150, 150};
  StepSeconds(4);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(ring->isShown);
}

class GazeTriggerTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    GazeTrigger::ResetStatics();
    trigger = engine::Object::Create("GazeTrigger")->AddComponent<GazeTrigger>();
    trigger->gameObject()->AddComponent<TriggerDriver>()->trigger = trigger;
    trigger->E_Progress += [this](float p) { progress.push_back(p); };
  }
  // canvas > Level3 > Level2 > Level1 > Leaf, the leaf the only thing hit.
  std::vector<std::shared_ptr<engine::Object>> Chain() {
    std::vector<std::shared_ptr<engine::Object>> chain;
    auto parent = canvas;
    for (const char* name : {"Level3", "Level2", "Level1", "Leaf"}) {
      auto o = engine::Object::Create(name, parent);
      engine::ui::RectTransform::Of(o)->Stretch();
      chain.push_back(o);
      parent = o;
    }
    engine::ui::RectTransform::Of(chain[0])->SetRect({100, 100}, {100, 100});
    chain.back()->AddComponent<engine::ui::Image>();
    return chain;
  }
  std::shared_ptr<GazeTrigger> trigger;
  std::vector<float> progress;
};

TEST_F(GazeTriggerTest, TheTargetIsFoundOnTheObjectOrItsTwoNearestAncestors) {
  struct Case {
    int level;  // index in the chain, 3 the leaf itself
    bool found;
  } cases[] = {{3, true}, {1, true}, {0, false}};
  for (const auto& c : cases) {
    auto chain = Chain();
    auto triggerable = chain[c.level]->AddComponent<GazeTriggerable>();
    Varnok::HaxInputModule::_centerPosOverride = {150, 150};
    Step(2);
    EXPECT_EQ(trigger->focusedObject(), chain.back()) << c.level;
    EXPECT_EQ(trigger->triggerable(), c.found ? triggerable : nullptr) << c.level;
    engine::DestroyImmediate(chain[0]);
    Varnok::HaxInputModule::_centerPosOverride = {10, 10};
    Step(2);
    EXPECT_EQ(trigger->triggerable(), nullptr) << "nothing pointed at drops the target";
  }
}

TEST_F(GazeTriggerTest, ADwellWaitsTheStartDelayThenProgressesToAClickAndAPressStartsItOver) {
  auto chain = Chain();
  int clicks = 0;
  chain.back()->AddComponent<engine::ui::Button>()->onClick += [&] { ++clicks; };
  chain.back()->AddComponent<GazeTriggerable>();  // takes the click handler beside it
  Varnok::HaxInputModule::_centerPosOverride = {150, 150};
  Step();  // the target is found
  Step(8);  // 1 s of start delay
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(GazeTrigger::IsLoading);
  Step(8);  // 1 s of the 2 s
  ASSERT_EQ(progress.size(), 8u);
  EXPECT_FLOAT_EQ(progress.back(), 0.5f);

  // A press on it starts it over, full delay included (the finger stays down, so no tap
  // clicks it).
  chain.back()->tag = Varnok::HaxInputModule::kIgnoreTag;
  engine::Input::QueuePointerDown({150, 150});
  Step();
  EXPECT_EQ(trigger->focusedObject(), chain.back());
  EXPECT_EQ(trigger->triggerTime(), 0);
  EXPECT_EQ(trigger->delayTime(), 0);
  EXPECT_FALSE(GazeTrigger::IsLoading);
  progress.clear();
  Step(8);
  EXPECT_TRUE(progress.empty());
  Step(15);
  EXPECT_EQ(clicks, 0);
  Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(trigger->triggerTime(), 0) << "starts again from zero";
}

TEST_F(GazeTriggerTest, TheViewFillsWithTheProgressAndEmptiesOnReset) {
  auto chain = Chain();
  chain.back()->AddComponent<GazeTriggerable>();
  auto viewObject = engine::Object::Create("GazeTriggerView");
  viewObject->SetActive(false);
  auto view = viewObject->AddComponent<Varnok::GazeTriggerView>();
  view->m_trigger = trigger;
  view->m_image = viewObject->AddComponent<engine::ui::Image>();
  viewObject->SetActive(true);
  Varnok::HaxInputModule::_centerPosOverride = {150, 150};
  Step(13);
  EXPECT_TRUE(view->m_image->enabled());
  EXPECT_FLOAT_EQ(view->m_image->fillAmount, 0.25f);
  Varnok::HaxInputModule::_centerPosOverride = {10, 10};
  Step();
  EXPECT_FALSE(view->m_image->enabled());
  EXPECT_EQ(view->m_image->fillAmount, 0);
  engine::DestroyImmediate(viewObject);
  Varnok::HaxInputModule::_centerPosOverride = {150, 150};
  Step(13);  // the destroyed view is no longer told
}

}  // namespace
