// The viewer scene's interface pieces as they sit in it: the burger menu laid out for the
// turned screen and its safe area, the tour browser's scroll bar and slider following the
// paging and moving the row, and the developer's debug view reading the rig.
#include <glm/glm.hpp>

#include "ScenesFixture.h"
#include "DevTools/SafeAreaDebug.h"
#include "engine/Rotation.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "foundation/startup/CBDVRController.h"
#include "input/camera/Swipe.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/GalleryPaging.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace {

using namespace Varnok;
namespace ui = engine::ui;

class InterfaceScenesTest : public ScenesTest {
 protected:
  void SetUp() override {
    ScenesTest::SetUp();
    engine::SceneManager::LoadScene(scenes::kViewer);
    ASSERT_TRUE(StepWithin([] {
      return Pano::ContentManager::HasInstance() && Pano::ContentManager::Instance()->ViewedPano != nullptr;
    }));
    Step(40);
  }
  static void CloseHud() {
    auto hud = HUDController::Instance();
    hud->CBDVRController->EnterNonVR();
    hud->HideHUD();
    Step(2);
  }
  static void ExpectRect(const engine::Rect& r, engine::Rect want, const char* what) {
    EXPECT_NEAR(r.x, want.x, 0.05) << what;
    EXPECT_NEAR(r.y, want.y, 0.05) << what;
    EXPECT_NEAR(r.width, want.width, 0.05) << what;
    EXPECT_NEAR(r.height, want.height, 0.05) << what;
  }
};

TEST_F(InterfaceScenesTest, TheBurgerMenuFollowsTheTurnedScreenAndItsSafeArea) {
  CloseHud();
  auto toggle = engine::FindObject("Burger_menutoggle", false);
  ASSERT_TRUE(toggle) << "the burger menu shows once the HUD is closed";
  auto rect = ui::RectTransform::Of(toggle);
  // 60 units square, 20 in from the bottom-right corner.
  auto expectAt = [&](float right, float bottom, float s, const char* what) {
    ExpectRect(rect->ScreenRect(), {right - 80 * s, bottom - 80 * s, 60 * s, 60 * s}, what);
  };
  engine::Screen::SetSize(1080, 1920);
  Step();
  expectAt(1080, 1920, 1080.0f / 520, "portrait phone");

  engine::Screen::SetSize(1920, 1080);
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  Step();
  expectAt(1920, 1080, 2, "turned: 960 x 520 is the reference");

  // A notch on the right of the turned phone and a gesture bar at its foot.
  engine::Screen::SetSafeArea({0, 0, 1800, 1040});
  Step();
  expectAt(1800, 1040, 2, "inside the safe area");
}

TEST_F(InterfaceScenesTest, TheTourBrowsersScrollBarAndSliderFollowThePagingAndMoveTheRow) {
  auto viewport = engine::FindObject("ContentViewport", true);
  ASSERT_TRUE(viewport);
  auto scroll = viewport->GetComponent<ui::ScrollRect>();
  auto bar = engine::FindObject("ContentScrollbar", true)->GetComponent<ui::Scrollbar>();
  auto slider = engine::FindObject("ContentSlider", true)->GetComponent<ui::Slider>();
  auto pager = viewport->GetComponent<ScrollView::PageScroller>();
  ASSERT_TRUE(scroll && bar && slider && pager);
  // Once the row is laid out for the view (a page turn waits for one under way).
  ASSERT_TRUE(StepWithin([&] { return pager->CanScrollForward() && !pager->IsScrolling(); }))
      << "the bundled tour's row is longer than the view";
  EXPECT_LT(bar->size(), 1) << "the bar's handle shows the visible share of the row";
  EXPECT_FLOAT_EQ(bar->value(), 0);

  pager->ScrollForward();
  ASSERT_TRUE(StepWithin([&] { return !pager->IsScrolling(); }));
  const float paged = scroll->horizontalNormalizedPosition();
  EXPECT_GT(paged, 0);
  EXPECT_FLOAT_EQ(bar->value(), paged);
  EXPECT_FLOAT_EQ(slider->value(), paged);

  // Scrubbing the slider back to the start moves the row and the bar with it.
  const float before = ui::RectTransform::Of(scroll->content)->ScreenRect().x;
  slider->SetValue(0);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
  EXPECT_GT(ui::RectTransform::Of(scroll->content)->ScreenRect().x, before);
  EXPECT_FLOAT_EQ(bar->value(), 0);
  // And the bar to the end.
  bar->SetValue(1);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

TEST_F(InterfaceScenesTest, TheDebugViewReadsTheRigOfTheScene) {
  auto object = engine::FindObject("SafeAreaDebug", true);
  ASSERT_TRUE(object);
  auto view = object->GetComponent<SafeAreaDebug>();
  EXPECT_FALSE(object->activeSelf()) << "hidden until its button shows it";
  view->Toggle();
  ASSERT_TRUE(object->activeSelf());
  ASSERT_TRUE(view->Player);
  view->Player->localRotation = engine::Euler(0, 90, 0);
  Step();
  EXPECT_EQ(view->playerLabel->text, "Player: (0.00, 90.00, 0.00)");
  EXPECT_EQ(view->swipeLabel->text.rfind("Swipe: " + CharacterControl::Swipe::Mode + " Gyro: ", 0), 0u)
      << view->swipeLabel->text;
  // The landing pano is spherical: its left sphere shows, the depth-map spheres do not.
  EXPECT_EQ(view->Label_LeftRenderer->text, "Left: True");
  EXPECT_EQ(view->Label_LeftDepthRenderer->text, "Depth Left: False Left2: False");
  EXPECT_EQ(view->Label_RightRenderer->text.rfind("Right: ", 0), 0u);
  EXPECT_EQ(view->headLabel->text.rfind("Head: (", 0), 0u);
  EXPECT_EQ(view->centerEyeLabel->text.rfind("CenterEye: (", 0), 0u);
  view->Toggle();
  EXPECT_FALSE(object->activeSelf());
}

}  // namespace
