// Headset controllers over the scripted action source: the pose wait and model, touchpad
// zones and swipes, the idle hide, the button map, and hand poses reaching menus and HUD.
#include "InputFixture.h"

#include "engine/platform/Controllers.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RadialMenu.h"
#include "input/InputManagement/InputManager.h"
#include "input/controllers/HTCControllerHelper.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/HandInputManager.h"

using namespace inputtest;
using engine::xr::ControllerActions;
using engine::xr::Hand;
using engine::xr::ScriptedControllerSource;
using Varnok::HTCControllerHelper;
using Varnok::TouchpadPressPosition;
using Varnok::InputManagement::MoveDirection;

namespace {

// The actions, the HUD and the radial menu keep static state, so the fixture resets the actions
// before each test and all three after it. The base class is set up first and torn down last.
class ControllersTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ControllerActions::Reset();
  }
  void TearDown() override {
    ControllerActions::Reset();
    Varnok::HUDController::ResetStatics();
    Varnok::RadialMenuController::Reset();
    InputTest::TearDown();
  }
  // Parses the script and makes it the current source in place of any earlier one; its entries
  // reach the actions as the frames advance.
  void Play(const std::string& script) {
    ScriptedControllerSource::SetCurrent(
        std::make_shared<ScriptedControllerSource>(ScriptedControllerSource::Parse(script)));
  }
  // The right controller with its pose and a model of one mesh.
  std::shared_ptr<HTCControllerHelper> Controller() {
    auto o = engine::Object::Create("RightController");
    o->SetActive(false);
    o->AddComponent<engine::xr::ControllerPoseComponent>()->inputSource = Hand::RightHand;
    auto modelObject = engine::Object::Create("Model", o);
    mesh = engine::Object::Create("Body", modelObject)->AddComponent<engine::render::MeshRenderer>();
    auto c = o->AddComponent<HTCControllerHelper>();
    c->handType = Hand::RightHand;
    c->mainRenderModel = modelObject->AddComponent<engine::xr::ControllerRenderModel>();
    o->SetActive(true);
    return c;
  }
  // Queued input becomes visible with the next Step, so a test can line up several changes for the
  // same frame.
  void Press(const std::string& action, bool down) { ControllerActions::QueueButton(action, Hand::RightHand, down); }
  void Axis(glm::vec2 p) { ControllerActions::QueueAxis("JoystickMove", Hand::RightHand, p); }

  std::shared_ptr<engine::render::MeshRenderer> mesh;
};

TEST_F(ControllersTest, TheActionsShowPressesForOneFrameAndTheScriptQueuesThemOnTime) {
  // A press and a release queued for one frame must not cancel each other: both edges are reported
  // while the held state ends up false.
  Press("Click", true);
  Press("Click", false);
  Step();
  EXPECT_TRUE(ControllerActions::GetStateDown("Click", Hand::RightHand));
  EXPECT_TRUE(ControllerActions::GetStateUp("Click", Hand::RightHand));
  EXPECT_FALSE(ControllerActions::GetState("Click", Hand::RightHand));
  EXPECT_FALSE(ControllerActions::GetStateDown("Click", Hand::LeftHand));
  Step();
  EXPECT_FALSE(ControllerActions::GetStateDown("Click", Hand::RightHand));

  // Mixes good entries with a line that has no time, an unknown hand, a trailing comment and a
  // spin with a letter for a number. The good ones must still play.
  Play("0.25 Left press Grab\n0.5 Left axis JoystickMove 0.5 -1\nbad line\n0.5 Middle press Grab\n"
       "0.75 Left release Grab  # comment\n0.75 Left spin 1 2 x\n");
  // Two frames are 0.25 s, the distance between the script's entries, so each pair of frames
  // brings the next one into view.
  Step(2);
  EXPECT_TRUE(ControllerActions::GetState("Grab", Hand::LeftHand));
  // Any is true as soon as one of the hands holds the button.
  EXPECT_TRUE(ControllerActions::GetState("Grab", Hand::Any));
  Step(2);
  EXPECT_EQ(ControllerActions::GetAxis("JoystickMove", Hand::LeftHand), glm::vec2(0.5f, -1));
  Step(2);
  EXPECT_FALSE(ControllerActions::GetState("Grab", Hand::LeftHand));
  EXPECT_EQ(ControllerActions::Pose(Hand::LeftHand).angularVelocity, glm::vec3(0)) << "the bad spin is skipped";
  // Skipped lines do not keep the script from reaching its end.
  EXPECT_TRUE(ScriptedControllerSource::Current()->finished());
}

TEST_F(ControllersTest, TheControllerWaitsForAValidPoseThenShowsItsModelAndHidesItAfterTenIdleSeconds) {
  // The name belongs to device 3, the index the script reports later, so the helper can look it up
  // once the pose arrives.
  engine::xr::ControllerRenderModel::SetModelName(3, "vr_controller_vive_1_5");
  auto c = Controller();
  Step(3);
  EXPECT_FALSE(c->isConnected);
  EXPECT_TRUE(c->renderModels.empty()) << "still waiting for a pose";
  Play("0.5 Right pose valid\n0.5 Right pose active\n0.5 Right device 3\n");
  Step(4);
  EXPECT_TRUE(c->isConnected);
  EXPECT_TRUE(c->isShowing);
  EXPECT_TRUE(mesh->enabled());
  EXPECT_EQ(c->GetControllerTypeName(), "vr_controller_vive_1_5");
  EXPECT_EQ(c->renderModels.size(), 1u);
  EXPECT_EQ(c->prevCOntrollerName, "vr_controller_vive_1_5");

  // Held still: hidden once 10 s have passed since the last activity, a turn.
  ControllerActions::QueuePose(Hand::RightHand, {true, true, 3, {0, 0.5f, 0}});
  Step();
  const double start = engine::Time::time();
  while (engine::Time::time() - start < 10.0) Step();
  // The loop stops at exactly 10 s, which is not yet past the limit, so the model still shows.
  EXPECT_TRUE(c->isShowing);
  Step(2);
  EXPECT_FALSE(c->isShowing);
  EXPECT_FALSE(mesh->enabled());
  // Another turn brings it back.
  ControllerActions::QueuePose(Hand::RightHand, {true, true, 3, {0, 0, 0}});
  Step();
  EXPECT_TRUE(c->isShowing);
  EXPECT_TRUE(mesh->enabled());
}

TEST_F(ControllersTest, TouchpadZonesDecideWhetherAPressIsATriggerAndStraightStrokesAreSwipes) {
  auto c = Controller();
  ControllerActions::QueuePose(Hand::RightHand, {true, true, 0, {}});
  Step(2);
  ASSERT_TRUE(c->isConnected);
  // A press is a trigger when it lands in the centre zone. A corner such as (0.8, 0.8) belongs to
  // no direction and counts as centre, while (-0.9, 0.2) is still left in spite of its small
  // offset.
  struct Zone {
    glm::vec2 at;
    TouchpadPressPosition zone;
    bool trigger;
  } zones[] = {{{0.8f, 0.8f}, TouchpadPressPosition::Center, true},
               {{0, 0.9f}, TouchpadPressPosition::Up, false},
               {{0, -0.9f}, TouchpadPressPosition::Down, false},
               {{0.9f, 0}, TouchpadPressPosition::Right, false},
               {{-0.9f, 0.2f}, TouchpadPressPosition::Left, false},
               {{0.1f, 0.1f}, TouchpadPressPosition::Center, true}};
  for (const auto& z : zones) {
    Axis(z.at);
    Press("JoystickPress", true);
    Step();
    EXPECT_EQ(c->TouchpadPressPos, z.zone) << z.at.x << "," << z.at.y;
    EXPECT_EQ(c->TriggerButtonPressDown(), z.trigger) << z.at.x << "," << z.at.y;
    EXPECT_TRUE(c->TouchpadButtonPress());
    // The release gives each zone a fresh press edge; a button held from the last round would
    // report none.
    Press("JoystickPress", false);
    Step();
    EXPECT_TRUE(c->TouchpadButtonPressUp());
  }

  // A stroke needs length and a clear main axis. 1.2 along one axis counts even with a drift of
  // 0.05, a straight 0.9 does not, and the diagonal is refused although it is longer than the
  // others.
  struct Stroke {
    glm::vec2 from, to;
    MoveDirection direction;
  } strokes[] = {{{0, -0.6f}, {0, 0.6f}, MoveDirection::Up},
                 {{-0.5f, -0.5f}, {0.5f, 0.5f}, MoveDirection::None},
                 {{0, 0}, {0.9f, 0}, MoveDirection::None},
                 {{0.6f, 0.1f}, {-0.6f, 0.1f}, MoveDirection::Left},
                 {{0, 0.5f}, {0.05f, -0.7f}, MoveDirection::Down}};
  for (const auto& s : strokes) EXPECT_EQ(c->SwipeDirection(s.from, s.to), s.direction);

  // A stroke through the touch: where it began and ended.
  Axis({0, -0.6f});
  Press("JoystickTouch", true);
  Step();
  // The last position and the release share a frame, and the end of the stroke is taken from that
  // frame.
  Axis({0, 0.6f});
  Press("JoystickTouch", false);
  Step();
  EXPECT_EQ(c->posStart, glm::vec2(0, -0.6f));
  EXPECT_EQ(c->posEnd, glm::vec2(0, 0.6f));
  // A touch that begins and ends within one frame ends its stroke too.
  Axis({0.6f, 0});
  Press("JoystickTouch", true);
  Press("JoystickTouch", false);
  // Both ends are recorded in the same frame. If the end were missed, posEnd would still hold (0,
  // 0.6) from the stroke before.
  Step();
  EXPECT_EQ(c->posStart, glm::vec2(0.6f, 0));
  EXPECT_EQ(c->posEnd, glm::vec2(0.6f, 0));
}

TEST_F(ControllersTest, ButtonsMapByIdAndADisconnectedControllerReportsNothing) {
  auto c = Controller();
  ControllerActions::QueuePose(Hand::RightHand, {true, true, 0, {}});
  Step(2);
  for (const char* a : {"Click", "Menu", "Grab", "Back", "JoystickPress"}) Press(a, true);
  Step();
  // Id 0 is the back button and 1 the trigger. Id 2 reports nothing although five actions went
  // down in this frame.
  EXPECT_TRUE(c->GetButtonDown(0)) << "the back button";
  EXPECT_FALSE(c->GetButtonDown(2));
  EXPECT_FALSE(c->GetTouchDown());
  EXPECT_TRUE(c->MenuButtonPressDown());
  EXPECT_TRUE(c->GripButtonPressDown());
  EXPECT_TRUE(c->TriggerButtonState());
  // JoystickPress is left out on purpose of the check further below: it is still held when the
  // pose becomes invalid.
  for (const char* a : {"Click", "Menu", "Grab", "Back"}) Press(a, false);
  Step();
  EXPECT_TRUE(c->GetButtonUp(1)) << "the trigger";
  EXPECT_TRUE(c->GetButtonDown(1)) << "a trigger press counts on its release";
  EXPECT_TRUE(c->GetButtonUp(0));
  EXPECT_FALSE(c->GetButtonUp(2));
  EXPECT_TRUE(c->GripButtonPressUp());

  // Each input is set so that a connected controller would report it: the axis lies in the upper
  // zone, Grab goes down and JoystickPress is still held. The answers below are therefore due to
  // the invalid pose.
  Axis({0, 0.9f});
  ControllerActions::QueuePose(Hand::RightHand, {false, true, 0, {}});
  Press("Grab", true);
  Step();
  EXPECT_FALSE(c->isConnected);
  EXPECT_FALSE(c->GripButtonPressDown());
  EXPECT_FALSE(c->TouchpadButtonPress());
  EXPECT_FALSE(c->isPoseValid());
  // While disconnected the zone falls back to the centre instead of the Up that (0, 0.9) would
  // give.
  EXPECT_EQ(c->CalculateTouchpadPos(), TouchpadPressPosition::Center);
}

TEST_F(ControllersTest, HandPosesOpenTheRadialMenuWhileThePalmIsOpenAndTheThumbsOpenAndHideTheHud) {
  auto hudObject = engine::Object::Create("HUDController");
  auto hud = hudObject->AddComponent<Varnok::HUDController>();
  // The HUD starts closed, so the thumb pose is what opens it later.
  hud->OpenOnStart = false;
  auto hands = engine::Object::Create("Hands")->AddComponent<Varnok::HandInputManager>();
  hands->_hudController = hud;
  // The ring with its input manager and controller, as the headset scenes hold them.
  auto ringObject = engine::Object::Create("RadialMenu");
  auto ring = ringObject->AddComponent<engine::ui::RadialMenu>();
  hands->_customRadialMenuInputManager = ringObject->AddComponent<Varnok::CustomRadialMenuInputManager>();
  ringObject->AddComponent<Varnok::RadialMenuController>()->RadialMenu = ring;
  Step();
  // The pose sets the flag at once, but the ring opens with the next frame.
  hands->OpenPalmPoseEnter();
  EXPECT_TRUE(hands->openState);
  Step();
  EXPECT_TRUE(ring->IsOpen());
  EXPECT_TRUE(Varnok::RadialMenuController::MenuActive);
  // The flag is shared with the ordinary input, so closing the ring has to clear it again, as
  // checked after the palm closes.
  EXPECT_TRUE(Varnok::InputManagement::InputManager::forceDisable) << "the ordinary input is off meanwhile";
  Step();
  EXPECT_TRUE(ring->IsOpen()) << "the signal opens it once, the palm keeps it open";
  hands->OpenPalmPoseExit();
  Step();
  EXPECT_FALSE(ring->IsOpen());
  EXPECT_FALSE(Varnok::RadialMenuController::MenuActive);
  EXPECT_FALSE(Varnok::InputManagement::InputManager::forceDisable);
  // The thumb poses act at once, without a frame in between. Leaving the pose changes nothing; it
  // takes the opposite thumb to close the HUD.
  hands->ThumbUpPoseEnter();
  EXPECT_TRUE(Varnok::HUDController::IsHUDOpen);
  hands->ThumbUpPoseExit();
  EXPECT_TRUE(Varnok::HUDController::IsHUDOpen);
  hands->ThumbDownPoseEnter();
  EXPECT_FALSE(Varnok::HUDController::IsHUDOpen);
}

}  // namespace
