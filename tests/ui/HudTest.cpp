// The HUD's open and close rules (locks, keyboard, double tap, hide after a pano), the
// burger menu's stack and fades, and the settings switches and tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsFixture.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/singletons/Coroutiner.h"
#include "foundation/startup/Temp.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/UiLinks.h"
#include "ui/hud/CustomToggle.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/OrientationController.h"
#include "ui/menus/ViewMenuPicker.h"

namespace widgetstest {
namespace {

using Varnok::HUDController;
using Varnok::Locks;
using Varnok::UiLinks;

class HudTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    // Fresh settings for each test, so a switch flipped in one cannot change the starting state of
    // the next.
    Varnok::SettingsManager::SetCurrentUserSettings(std::make_shared<Varnok::UserSettings>());
    Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
    // These hooks are static and capture this fixture, so TearDown has to clear them before the
    // fixture is gone.
    UiLinks::SetInputState = [this](const std::string& s) { states.push_back(s); };
    UiLinks::IsKeyboardVisible = [this] { return keyboardVisible; };
    UiLinks::HideKeyboard = [this] {
      ++keyboardHides;
      if (keyboardCloses) keyboardVisible = false;
    };
    auto o = Inactive("HUDController");
    hud = o->AddComponent<HUDController>();
    panel = engine::Object::Create("HUD");
    hud->HUDPanel = panel;
    // Set before activation, so each test starts with a closed HUD and opens it itself.
    hud->OpenOnStart = false;
    o->SetActive(true);
    HUDController::E_OnHudOpened += [this] { ++opened; };
    HUDController::E_OnHudClosed += [this] { ++closed; };
    Step();
  }
  void TearDown() override {
    UiLinks::SetInputState = nullptr;
    UiLinks::IsKeyboardVisible = nullptr;
    UiLinks::HideKeyboard = nullptr;
    Varnok::Temp::Reset();
    WidgetsTest::TearDown();
  }

  std::shared_ptr<HUDController> hud;
  std::shared_ptr<engine::Object> panel;
  std::vector<std::string> states;
  // With `keyboardCloses` false the keyboard ignores requests to hide, and only the number of
  // requests grows.
  bool keyboardVisible = false, keyboardCloses = true;
  int keyboardHides = 0, opened = 0, closed = 0;
};

TEST_F(HudTest, OpensAndClosesAsItsLocksAllow) {
  struct Case {
    bool startOpen;
    Locks locks;
    bool force;
    bool openAfterShow;
    int openEvents;
  };
  // A lock refuses a plain show, while force opens in spite of it. On an open HUD a plain show
  // does nothing, but a forced one raises the opened event again, hence one event in the last two
  // cases.
  const std::vector<Case> cases{
      {false, Locks::None, false, true, 1},      {false, Locks::PanoLoading, false, false, 0},
      {false, Locks::Tutorial, true, true, 1},   {true, Locks::None, false, true, 0},
      {true, Locks::None, true, true, 1},        {true, Locks::SpectateMode, true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startOpen << " " << static_cast<int>(c.locks) << " " << c.force);
    // All bits set clears every lock, including the one of the previous case; otherwise the hide
    // below would be refused and the case would start open.
    hud->Unlock(static_cast<Locks>(~0));
    hud->HideHUD();
    Step();
    if (c.startOpen) hud->ShowHUD(true);
    hud->Lock(c.locks);
    // Opening the HUD for the starting state also raises the event, so the count begins only now.
    opened = 0;
    hud->ShowHUD(c.force);
    EXPECT_EQ(HUDController::IsHUDOpen, c.openAfterShow);
    EXPECT_EQ(panel->activeSelf(), c.openAfterShow);
    EXPECT_EQ(opened, c.openEvents);
    // A locked HUD does not close either.
    hud->HideHUD();
    // A HUD still open at this point must be a locked one. Without a lock the hide succeeds, and
    // one that never opened stays closed.
    EXPECT_EQ(HUDController::IsHUDOpen, c.openAfterShow && c.locks != Locks::None);
  }
}

TEST_F(HudTest, InputStateAndUseTimeFollowTheOpenPeriods) {
  hud->ShowHUD(false);
  Step(30);
  Varnok::Pano::Pointer::ForceVisible = true;  // the analytics question was open
  hud->HideHUD();
  EXPECT_FALSE(Varnok::Pano::Pointer::ForceVisible) << "hiding the HUD lets the reticle hide again";
  EXPECT_EQ(states, (std::vector<std::string>{"HUD", "Default"}));
  // 30 frames at 60 a second are half a second of use.
  EXPECT_NEAR(hud->UseTime(), 0.5f, 0.02f);
  EXPECT_EQ(closed, 1);
  int oneSec = 0;
  HUDController::E_OnOneSecAfterOpen += [&] { ++oneSec; };
  hud->ShowHUD(false);
  Step(30);
  hud->HideHUD();
  Step(40);
  // The listener came after the first open, yet that open still counts. Its second ends at about
  // frame 60 and the next one's at about frame 90, and 100 frames have run. Hiding therefore does
  // not cancel a pending second.
  EXPECT_EQ(oneSec, 2);  // a second after each open, also one closed within it
}

TEST_F(HudTest, AKeyboardThatStaysOpenIsHiddenSevenTimesThenTheHudStays) {
  hud->ShowHUD(false);
  keyboardVisible = true;
  keyboardCloses = false;
  hud->HideHUD();
  // Two seconds are enough for all the retries. After the seventh the hide is given up, and the
  // HUD stays open rather than closing behind a visible keyboard.
  Step(60 * 2);
  EXPECT_EQ(keyboardHides, 7);
  EXPECT_TRUE(HUDController::IsHUDOpen);
  keyboardCloses = true;
  // The keyboard is still up, so the second hide goes through a retry as well, but this time the
  // first request works.
  keyboardHides = 0;
  hud->HideHUD();
  Step(15);
  EXPECT_FALSE(HUDController::IsHUDOpen);
}

TEST_F(HudTest, DoubleTapTogglesWithinHalfASecondAndNotInVrMode) {
  hud->OnTap();
  // 20 frames are a third of a second, inside the window, so the second tap completes the pair and
  // opens the HUD.
  Step(20);
  hud->OnTap();
  EXPECT_TRUE(HUDController::IsHUDOpen);
  hud->OnTap();
  Step(40);  // past the window: two first taps
  hud->OnTap();
  EXPECT_TRUE(HUDController::IsHUDOpen);
  // The tap before this one came 40 frames, about 0.67 s, after its predecessor and so began a new
  // pair. This one completes it and closes the HUD.
  hud->OnTap();
  EXPECT_FALSE(HUDController::IsHUDOpen);
  Varnok::Temp::_VRMode = true;
  hud->OnTap();
  hud->OnTap();
  EXPECT_FALSE(HUDController::IsHUDOpen);
  // In VR mode a tap is not even remembered, so it cannot pair with one made after leaving that
  // mode.
  EXPECT_FALSE(hud->Tapped());
}

TEST_F(HudTest, HideWaitsForTheSelectedPanoAndItsUnlock) {
  std::string viewed = "old";
  HUDController::ViewedPanoId = [&] { return viewed; };
  hud->ShowHUD(false);
  hud->StartHideWithWaitForPano("new");
  // Two conditions hold the hide back. For the first five frames neither is met, then the pano has
  // arrived but the lock remains, and only the unlock lets the HUD close.
  hud->Lock(Locks::PanoLoading);
  Step(5);
  viewed = "new";
  Step(5);
  EXPECT_TRUE(HUDController::IsHUDOpen);
  hud->Unlock(Locks::PanoLoading);
  Step(2);
  EXPECT_FALSE(HUDController::IsHUDOpen);
}

TEST_F(HudTest, UpdateHudPositionKeepsTheFlatDirection) {
  // The height is dropped before normalising: (3, 0, 4) has length 5, which gives 0.6 and 0.8.
  // With the 5 left in, the length would be about 7.07 and x about 0.42.
  hud->UpdateHUDPosition(glm::vec3(3, 5, 4));
  EXPECT_NEAR(hud->OffsetVector().x, 0.6f, 1e-5f);
  EXPECT_NEAR(hud->OffsetVector().z, 0.8f, 1e-5f);
  EXPECT_EQ(hud->OffsetVector().y, 0);
  // Straight up leaves no flat direction. The result has to be a zero vector, not the outcome of
  // dividing by a zero length.
  hud->UpdateHUDPosition(glm::vec3(0, 1, 0));
  EXPECT_EQ(hud->OffsetVector(), glm::vec3(0));
}

// The scene's orientation controller asks for portrait when it starts, and its two
// controls for portrait or landscape with the home side to the right.
TEST_F(HudTest, TheOrientationControllerAsksForPortraitAtStartAndOnItsControls) {
  // Starts from an orientation that none of the calls below ask for, so each change can be seen.
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
  engine::Object::Create("Orientation")->AddComponent<Varnok::OrientationController>();
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeRight) << "not before its start";
  Step();
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
  Varnok::OrientationController::SetLandscape();
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
  Varnok::OrientationController::SetPortrait();
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
}

class BurgerTest : public HudTest {
 protected:
  // Called by the tests and not from SetUp, so that a test can register actions and conditions
  // before a menu exists.
  void Build() {
    auto o = Inactive("Burger");
    o->AddComponent<engine::ui::RectTransform>();
    for (const char* command : {"gyro", "sound", "floorplan"}) {
      auto b = engine::Object::Create(command, o);
      auto rect = engine::ui::RectTransform::Of(b);
      rect->anchorMin = rect->anchorMax = {1, 1};
      // Offsets from -80 to -20 make each button 60 high, which is the step between places in the
      // stack.
      rect->offsetMin = {-80, -80};
      rect->offsetMax = {-20, -20};
      auto button = b->AddComponent<Varnok::CBDBurgerMenuButton>();
      button->command = command;
      buttons.push_back(button);
    }
    menu = o->AddComponent<Varnok::BurgerMenuCBD>();
    menu->_buttons = buttons;
    menu->_canvasGroup = o->AddComponent<engine::ui::CanvasGroup>();
    o->SetActive(true);
    menu->Enable();
    Step();
  }
  std::shared_ptr<Varnok::BurgerMenuCBD> menu;
  std::vector<std::shared_ptr<Varnok::CBDBurgerMenuButton>> buttons;
};

TEST_F(BurgerTest, BindingsMadeBeforeTheMenuAreKeptAndTheStackRestacks) {
  int calls = 0;
  Varnok::BurgerMenuCBD::RegisterAction("gyro", [&] { calls += 1; });
  Varnok::BurgerMenuCBD::RegisterAction("gyro", [&] { calls += 10; });
  // Made while there is no menu object. The binding and the condition must be kept and applied to
  // the gyro button once Build creates the menu.
  Varnok::BurgerMenuCBD::ConditionMet("gyro", true);
  Build();
  Varnok::BurgerMenuCBD::ConditionMet("sound", true);
  Varnok::BurgerMenuCBD::ConditionMet("floorplan", true);
  EXPECT_EQ(buttons[0]->AnchoredY(), 60);
  EXPECT_EQ(buttons[1]->AnchoredY(), 120);
  EXPECT_EQ(buttons[2]->AnchoredY(), 180);
  // Hiding the first button moves the rest up by one step of 60 within the same call.
  Varnok::BurgerMenuCBD::ConditionMet("gyro", false);
  EXPECT_FALSE(buttons[0]->gameObject()->activeSelf());
  EXPECT_EQ(buttons[1]->AnchoredY(), 60);
  EXPECT_EQ(buttons[2]->AnchoredY(), 120);
  Varnok::BurgerMenuCBD::CallAction("gyro", nullptr);
  EXPECT_EQ(calls, 10);  // the second binding replaced the first
  // A command without a binding must simply return; there is no state to check afterwards.
  Varnok::BurgerMenuCBD::CallAction("unknown", nullptr);
}

TEST_F(BurgerTest, ADoubleTapFadesTheOverlayWithinOneSecondAndThirtyPixels) {
  Build();
  struct Case {
    int framesApart;
    float pixelsApart;
    bool fades;
  };
  // 54 frames are 0.9 s and 66 are 1.1 s, so the first two cases lie on either side of the
  // one-second limit. The third is quick enough but 40 pixels apart, beyond the 30 allowed.
  for (const Case& c : {Case{54, 20, true}, Case{66, 20, false}, Case{30, 40, false}}) {
    SCOPED_TRACE(testing::Message() << c.framesApart << " frames, " << c.pixelsApart << " px");
    menu->Enable();
    // Longer than a second, so the last touch of the previous case cannot pair with the first
    // touch of this one.
    Step(70);
    menu->OnTouchEnded({100, 100});
    Step(c.framesApart);
    menu->OnTouchEnded({100 + c.pixelsApart, 100});
    Step(60);  // 0.8 s fade and more
    EXPECT_EQ(menu->FadedOut, c.fades);
    EXPECT_EQ(menu->_canvasGroup->alpha, c.fades ? 0.0f : 1.0f);
  }
  // Not while the HUD is open.
  menu->Enable();
  hud->ShowHUD(true);
  // Two touches at the same spot with no time between them would fade the overlay if the HUD were
  // closed.
  menu->OnTouchEnded({10, 10});
  menu->OnTouchEnded({10, 10});
  Step(60);
  EXPECT_TRUE(menu->FadedIn);
}

TEST_F(BurgerTest, EnableInVrModeHidesTheOverlay) {
  Build();
  Varnok::Temp::_VRMode = true;
  menu->Enable();
  EXPECT_FALSE(menu->gameObject()->activeSelf());
  Varnok::Temp::_VRMode = false;
  hud->ShowHUD();  // the HUD's open disables the menu even when refused
  EXPECT_FALSE(menu->gameObject()->activeSelf());
}

TEST_F(HudTest, TheMusicSwitchAppliesItsStateOnceAndTabsSwitchViews) {
  auto o = Inactive("Switch");
  auto toggle = o->AddComponent<Varnok::CustomToggle>();
  o->SetActive(true);
  toggle->Initialize();
  EXPECT_TRUE(toggle->isOn);
  int told = 0;
  // Attached after Initialize, so only the change made by Toggle is counted and not the state
  // applied at the start.
  Varnok::BgmPlayer::E_MuteChanged += [&](bool) { ++told; };
  toggle->Toggle();
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(toggle->isOn);
  EXPECT_TRUE(Varnok::SettingsManager::CurrentUserSettings()->BgmMuted());
  EXPECT_EQ(toggle->HandleX(), -25);

  auto p = Inactive("Picker");
  auto picker = p->AddComponent<Varnok::ViewMenuPicker>();
  std::vector<std::shared_ptr<engine::Object>> views;
  // The views are listed in tab order, so 0 is the tour and 2 the settings.
  for (const char* name : {"Tour", "Add", "Settings", "VRAsk"}) views.push_back(engine::Object::Create(name, p));
  picker->TourView = views[0];
  picker->AddTourView = views[1];
  picker->SettingsView = views[2];
  picker->VRAskView = views[3];
  p->SetActive(true);
  Step();
  picker->SetActiveView(2);
  EXPECT_EQ(Varnok::ViewMenuPicker::selectedMenuTab, 2);
  EXPECT_TRUE(views[2]->activeSelf());
  EXPECT_FALSE(views[0]->activeSelf());
  // A number without a view is still recorded as the selected tab, but the view shown before stays
  // on.
  picker->SetActiveView(7);
  EXPECT_EQ(Varnok::ViewMenuPicker::selectedMenuTab, 7);
  EXPECT_TRUE(views[2]->activeSelf());
  // Moves away from tab 0 first, so the return to the tour after switching the picker off and on
  // is a real change.
  picker->SetActiveView(3);
  p->SetActive(false);
  p->SetActive(true);
  EXPECT_EQ(Varnok::ViewMenuPicker::selectedMenuTab, 0);
  EXPECT_TRUE(views[0]->activeSelf());
}

}  // namespace
}  // namespace widgetstest
