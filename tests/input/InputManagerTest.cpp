// The input manager: Begin, Hold, Tap and End from touch 0 through the named states, the
// target flags, cancelled and frozen touches, swipes and the module switch.
#include "InputFixture.h"

using namespace inputtest;
using Strings = std::vector<std::string>;

namespace {

class InputManagerTest : public InputTest {
 protected:
  // Queues and steps one frame, so the press frame's events are already recorded on return: a
  // press on free ground leaves "detected", "Begin 0" and "Hold 0".
  void Press(glm::vec2 p) {
    engine::Input::QueuePointerDown(p);
    Step();
  }
  // The release frame still sends a Hold before the touch ends, and its own 0.125 s counts towards
  // the final hold time.
  void Release(glm::vec2 p) {
    engine::Input::QueuePointerUp(p);
    Step();
  }
};

// Hold carries the time before the current frame is added, Tap and End the time after it. Press,
// two steps and release make four frames, so the last Hold says 0.375 and End says 0.5. The tap
// limit includes 0.5 itself.
TEST_F(InputManagerTest, ATouchHeldHalfASecondTapsAndALongerOneDoesNot) {
  Record();
  Press({300, 300});
  Step(2);
  Release({300, 300});
  EXPECT_EQ(events, (Strings{"detected", "Begin 0", "Hold 0", "Hold 0.125", "Hold 0.25", "Hold 0.375", "Tap 0.5",
                             "released", "End 0.5"}));
  events.clear();
  Step();
  EXPECT_TRUE(events.empty()) << "nothing between touches";

  Press({300, 300});
  Step(3);
  // Five frames in all, 0.625 s, which is past the tap limit.
  Release({300, 300});
  EXPECT_EQ(events.back(), "End 0.625");
  EXPECT_EQ(std::count(events.begin(), events.end(), "Tap 0.625"), 0);
  EXPECT_EQ(events[events.size() - 2], "released");
}

TEST_F(InputManagerTest, EventsReachOnlyTheCurrentState) {
  Record({"HUD"});
  Press({300, 300});
  Release({300, 300});
  // The touch happens outside HUD, so only the manager's own two callbacks arrive.
  EXPECT_EQ(events, (Strings{"detected", "released"}));
  events.clear();
  StateManager::SetState("HUD");
  Press({300, 300});
  Release({300, 300});
  EXPECT_EQ(events, (Strings{"detected", "Begin 0", "Hold 0", "Hold 0.125", "Tap 0.25", "released", "End 0.25"}));
}

TEST_F(InputManagerTest, ATouchBeginningOnUiStartsNothingNotEvenAtItsEnd) {
  Target("Button", {100, 100}, {100, 100}, "UI");
  Record();
  Press({150, 150});
  EXPECT_TRUE(manager->IsOverUI);
  Step();
  engine::Input::QueuePointerMove({300, 300});  // off the UI before lifting
  Step();
  Release({300, 300});
  // What the touch began on decides for its whole life: moving to free ground neither starts an
  // input late nor lets the release report one.
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(manager->isDuringInput());
}

TEST_F(InputManagerTest, SpecialLayerFlagsFollowThePointerButTheLayerIndexStays) {
  Target("Slider", {100, 100}, {100, 100}, "SpecialUIDrag");
  const int layer = engine::LayerMask::NameToLayer("SpecialUIDrag");
  Record();
  Press({150, 150});
  engine::Input::QueuePointerMove({300, 300});
  Step();
  Release({300, 300});
  const std::string l = " layer " + std::to_string(layer);
  // The move drops "special" from the second frame on, but the layer stays with Hold and Tap. End
  // comes after the release and carries no layer.
  EXPECT_EQ(events, (Strings{"detected", "Begin 0 special" + l, "Hold 0 special" + l, "Hold 0.125" + l, "Hold 0.25" + l,
                             "Tap 0.375" + l, "released", "End 0.375"}));
}

TEST_F(InputManagerTest, TargetsAreClassifiedByLayerThenTag) {
  struct Case {
    const char* layer;
    const char* tag;
    bool ui, special, transparent, nonInteractive;
  } cases[] = {
      {"UI", "", true, false, false, false},
      {"UI", "NonInteractiveUI", true, false, false, false},  // UI only
      {"SpecialUIDragAndTap", "", false, true, false, false},
      {"TransparentSpot", "", false, false, true, false},
      {"Default", "NonInteractiveUI", false, false, false, true},
      {"Default", "", false, false, false, false},
  };
  // The target is destroyed at the end of each pass, so the next row's target is the only thing
  // under the cursor.
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + "/" + c.tag);
    auto target = Target("Target", {100, 100}, {100, 100}, c.layer);
    target->tag = c.tag;
    Varnok::HaxInputModule::_centerPosOverride = {150, 150};
    Step();
    EXPECT_EQ(manager->SelectedObject, target);
    EXPECT_EQ(manager->IsOverUI, c.ui);
    EXPECT_EQ(manager->IsOverSpecialUI, c.special);
    EXPECT_EQ(manager->IsOverTransparentSpot, c.transparent);
    EXPECT_EQ(manager->IsOverNonInteractiveUI, c.nonInteractive);
    engine::DestroyImmediate(target);
  }
  // The cursor still rests at (150, 150), but with the last target gone the selection must clear
  // on the next frame.
  Step();
  EXPECT_EQ(manager->SelectedObject, nullptr);
}

TEST_F(InputManagerTest, ACancelledTouchEndsTheInputWithoutATap) {
  Record();
  Press({300, 300});
  engine::Input::QueuePointerCancel();
  Step();
  // 0.25 s is well within the tap limit, so the missing Tap is due to the cancel and not to the
  // time.
  EXPECT_EQ(events, (Strings{"detected", "Begin 0", "Hold 0", "Hold 0.125", "released", "End 0.25"}));
  EXPECT_FALSE(manager->isDuringInput());
}

TEST_F(InputManagerTest, ATouchThatEndedWhileInputWasFrozenEndsWhenInputReturns) {
  Record();
  Press({300, 300});
  InputManager::forceDisable = true;
  Step();
  Release({300, 300});
  Step();
  EXPECT_EQ(events, (Strings{"detected", "Begin 0", "Hold 0"})) << "frozen: no events, hold time kept";
  EXPECT_EQ(manager->SelectedObject, nullptr);
  InputManager::forceDisable = false;
  Step();
  // The three frozen frames add nothing to the hold time: the press frame and this one make 0.25.
  // The end is delivered late and without a Tap, short as the touch was.
  EXPECT_EQ(events, (Strings{"detected", "Begin 0", "Hold 0", "Hold 0.125", "released", "End 0.25"}));
  Step(3);
  EXPECT_EQ(events.size(), 6u) << "no endless Hold";

  // Focus works the same way, and a touch still held when input returns goes on.
  events.clear();
  Press({300, 300});
  manager->OnApplicationFocus(false);
  Step(2);
  manager->OnApplicationFocus(true);
  Step();
  // The two frames without focus are skipped in the same way, so Hold goes on from 0.125 as if
  // they had not happened.
  EXPECT_EQ(events, (Strings{"detected", "Begin 0", "Hold 0", "Hold 0.125"}));
  EXPECT_TRUE(manager->isDuringInput());
}

TEST_F(InputManagerTest, ManualStartBeginsOnTheNextFrameOnce) {
  Record();
  Target("Draggable", {100, 100}, {100, 100}, "UI");
  Press({150, 150});  // over UI: nothing starts by itself
  manager->ManualInputStart();
  // The second request before the next frame must not produce a second Begin.
  manager->ManualInputStart();
  Step();
  EXPECT_EQ(events, (Strings{"detected", "Begin 0", "Hold 0"}));
  Release({150, 150});
  // Hold time counts from the manual start and not from the press: the touch lasted three frames,
  // but the input only two.
  EXPECT_EQ(events.back(), "End 0.25");
}

TEST_F(InputManagerTest, SwipesAreClassifiedByAngle) {
  std::vector<int> seen;
  InputManager::E_Swiped += [&](Varnok::InputManagement::MoveDirection d) { seen.push_back(static_cast<int>(d)); };
  using D = Varnok::InputManagement::MoveDirection;
  // Its length is about 0.42. The following ones are long enough and go by their angle: (1, 0.9)
  // is at 42 degrees and still Right, (0.3, 1) at 73 degrees is Up.
  InputManager::HandleSwipe({0.3f, 0.3f});  // shorter than 0.5: ignored
  InputManager::HandleSwipe({1, 0.9f});
  InputManager::HandleSwipe({0.3f, 1});
  InputManager::HandleSwipe({0, -1});
  InputManager::HandleSwipe({-1, 0.1f});
  // A gesture's direction is passed on as given, None included, with no length or angle test.
  InputManager::HandleGestureSwipe(D::None);
  EXPECT_EQ(seen, (std::vector<int>{int(D::Right), int(D::Up), int(D::Down), int(D::Left), int(D::None)}));
}

TEST_F(InputManagerTest, RefreshEnablesExactlyTheModuleOfTheMode) {
  EXPECT_TRUE(hax->enabled());
  EXPECT_FALSE(vr->enabled());
  InputManager::CBD_VRMode = true;
  manager->Refresh();
  EXPECT_FALSE(hax->enabled());
  EXPECT_TRUE(vr->enabled());
  // The VR module refuses to be switched off while the mode flag is set. The flag therefore has to
  // be cleared before Refresh can disable the module, as below.
  vr->SetEnabled(false);  // VR mode keeps its module
  EXPECT_TRUE(vr->enabled());
  InputManager::CBD_VRMode = false;
  manager->Refresh();
  EXPECT_TRUE(hax->enabled());
  EXPECT_FALSE(vr->enabled());
}

}  // namespace
