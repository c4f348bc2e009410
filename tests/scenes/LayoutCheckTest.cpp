// The layout check over the real scenes at the phone sizes the viewer runs at: every screen a
// first start reaches (the consent question, the sign-in dialog with its pairing-code and
// failure windows, the magic-code entry, the HUD with each tab and every page of the tour
// browser, the burger menu, a toast, the error window), its table printed, no fault allowed.
#include <gtest/gtest.h>

#include <cstdio>

#include "ScenesFixture.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TapCheck.h"
#include "foundation/startup/CBDVRController.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/ViewMenuPicker.h"
#include "ui/widgets/GalleryPaging.h"
#include "ui/widgets/Toast.h"
#include "uishell/layout/LayoutCheck.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace {

using namespace Varnok;

// One phone screen the whole walk is run at. The name goes only into failure messages; the test's
// own name is built from width and height.
struct Size {
  int width, height;
  engine::Rect safeArea;  // empty: the whole screen
  const char* name;
};

class LayoutCheckTest : public ScenesTest, public ::testing::WithParamInterface<Size> {
 protected:
  // The size is set after the base fixture's setup and before the test loads a scene, so the first
  // layout already has it. An empty safe area is left unset.
  void SetUp() override {
    ScenesTest::SetUp();
    engine::Screen::SetSize(GetParam().width, GetParam().height);
    if (GetParam().safeArea.width > 0) engine::Screen::SetSafeArea(GetParam().safeArea);
  }
  // Uses EXPECT, so a fault on one screen doesn't end the walk and one run covers the later
  // screens too. The table is printed before the checks, so it is there to read when they fail.
  // Empty rows fail on their own because a report with nothing in it could also count zero faults.
  void Check(const std::string& screen) {
    Step(2);
    auto report = CheckLayout(screen);
    std::fputs(report.Table().c_str(), stdout);
    EXPECT_EQ(report.Faults(), 0) << screen << " at " << GetParam().name;
    EXPECT_FALSE(report.rows.empty()) << screen << ": nothing on the screen";
  }
  // A finger on the control: it must reach it, then it clicks.
  static void Tap(const std::string& name) {
    auto object = engine::FindObject(name, false);
    ASSERT_TRUE(object) << name;
    // The click below is handed the object, not a point on the screen, so whether a finger could
    // get there has to be asserted separately. A failed ASSERT leaves only this helper: the test
    // is marked failed, but its caller goes on.
    auto tap = engine::ui::CheckTap(object);
    ASSERT_TRUE(tap.reachable) << name << ": " << tap.why;
    ASSERT_TRUE(engine::ui::ExecuteClick(object));
  }
  // A window still fading in doesn't count: at alpha 0.5 this is false, above 0.99 true. An object
  // without a CanvasGroup counts as soon as it is found.
  static bool Shown(const std::string& name) {
    auto o = engine::FindObject(name, false);
    if (!o) return false;
    auto group = o->GetComponent<engine::ui::CanvasGroup>();
    return !group || group->alpha > 0.99f;
  }
};

TEST_P(LayoutCheckTest, EveryScreenOfAFirstStartIsLaidOutWhole) {
  engine::SceneManager::LoadScene(scenes::kSplash);
  ASSERT_TRUE(StepUntil([] { return Shown("ConsentDialog"); }, 600));
  Check("consent question");
  Tap("ConsentYesButton");
  ASSERT_TRUE(StepUntil([] { return Shown("LoginDialog"); }, 900));
  Step(30);
  Check("sign-in dialog");

  // These two are opened directly, with no sign-in attempted, and each is closed before the next
  // check so that their layouts don't mix.
  for (const char* window : {"PairingCodeDialog", "LoginFailedDialog"}) {
    auto o = engine::FindObject(window, true);
    ASSERT_TRUE(o) << window;
    auto w = o->GetComponent<AnimatedWindow>();
    w->Open();
    Step(30);
    Check(window);
    w->Close();
    Step(30);
  }
  Tap("AddMagicCodeButton");
  Step(30);
  Check("magic-code entry");
  Tap("MagicCodeBackButton");
  Step(10);
  Tap("SkipButton");

  // HasInstance is asked first, so Instance is not called until a manager exists.
  ASSERT_TRUE(StepWithin([] {
    return Pano::ContentManager::HasInstance() && Pano::ContentManager::Instance()->ViewedPano != nullptr;
  }));
  Step(60);
  Check("tour browser, page 1");
  // Page 1 is already checked. With three pages the loop checks 2 and 3, then breaks at 4; it
  // never goes past page 9.
  for (int page = 2; page < 10; ++page) {
    auto scroller = engine::FindObjectOfType<ScrollView::PageScroller>();
    if (!scroller || !scroller->CanScrollForward()) break;
    Tap("PageForwardButton");
    Step(90);
    Check("tour browser, page " + std::to_string(page));
  }
  Tap("ViewMenuButton");
  Check("HUD menu");
  for (int tab : {1, 2}) {
    Tap("TabButton" + std::to_string(tab));
    Check(tab == 1 ? "HUD: add a tour" : "HUD: settings");
    Tap("ViewMenuButton");
  }
  Tap("ViewMenuButton");
  engine::FindObjectOfType<ViewMenuPicker>()->SetActiveView(3);
  Check("HUD: VR question");

  auto hud = HUDController::Instance();
  hud->CBDVRController->EnterNonVR();
  hud->HideHUD();
  Step(40);
  Check("pano with the burger menu");
  Tap("Burger_menutoggle");
  Step(40);
  Check("burger menu open");
  Tap("Burger_menutoggle");
  Step(40);

  GlobalToastPoster::Post("Please make sure you have a good...", 3);
  Step(60);
  Check("toast");
  Step(400);
  ErrorCanvasController::ShowError("Requested tour is not available");
  Step(40);
  Check("error window");
}

// The notched size keeps rows 88 to 1240 of 1280, leaving 88 pixels free at one end and 40 at the
// other.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutCheckTest,
                         ::testing::Values(Size{540, 960, {}, "540x960"}, Size{1080, 1920, {}, "1080x1920"},
                                           Size{720, 1280, {0, 88, 720, 1152}, "720x1280 with a notch"},
                                           Size{960, 540, {}, "960x540"}),
                         [](const auto& info) {
                           // Test names must be unique and can't hold spaces, so a second entry
                           // with the same width and height would clash.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
