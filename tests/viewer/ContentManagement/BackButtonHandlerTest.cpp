// The older back-key component on the real content manager and HUD: a short press opens the
// HUD, handled presses alternate with ignored ones, a handled press with the HUD open goes
// back to the landing pano, and on this edition a second handled press within a second quits.
#include "ContentManagerFixture.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "ui/hud/HUDController.h"
#include "viewer/ContentManagement/BackButtonHandler.h"

namespace cmtest {
namespace {

class BackButtonHandlerTest : public ContentManagerTest {
 protected:
  void SetUp() override {
    ContentManagerTest::SetUp();
    engine::platform::Frame::Install();
  }
  void TearDown() override {
    engine::platform::Frame::Uninstall();
    ContentManagerTest::TearDown();
  }
  // Escape down for `frames` frames of 1/60 s, then up.
  static void Press(int frames = 1) {
    engine::Input::QueueKey(engine::KeyCode::Escape, true);
    Step(frames);
    engine::Input::QueueKey(engine::KeyCode::Escape, false);
    Step();
  }
};

TEST_F(BackButtonHandlerTest, ShortPressesOpenTheHudAlternateAndGoBackToTheLandingPano) {
  auto landing = AddPano("landing", Fixture("images/forest.jpg"));
  auto other = AddPano("other", Fixture("images/forest.jpg"));
  ASSERT_TRUE(ShowPano(other));
  hud_->HideHUD();
  ASSERT_TRUE(StepUntil([] { return !Varnok::HUDController::IsHUDOpen; }));
  auto handler = engine::Object::Create("BackButtonHandler")->AddComponent<Varnok::BackButtonHandler>();
  EXPECT_EQ(handler->hudController, hud_);
  EXPECT_EQ(handler->contentManager, manager_);

  Press(30);  // held half a second: ignored
  EXPECT_FALSE(Varnok::HUDController::IsHUDOpen);
  Step(70);
  Press();
  EXPECT_TRUE(Varnok::HUDController::IsHUDOpen);
  EXPECT_FALSE(engine::Application::isQuitting());
  Step(70);
  Press();  // the one after a handled press is ignored
  EXPECT_TRUE(StepUntil([&] { return Idle(); }));
  EXPECT_EQ(manager_->SelectedPanoramic, other);

  Press();  // handled, with the HUD open: back to the landing pano, the HUD open again
  EXPECT_TRUE(StepUntil([&] { return Shows("landing"); }));
  EXPECT_TRUE(Varnok::HUDController::IsHUDOpen);
  EXPECT_FALSE(engine::Application::isQuitting()) << "more than a second after the last handled press";

  Step(70);  // over a second since the last handled press
  Press();  // ignored
  Press();  // handled: on the landing pano with the HUD open there is nothing to do
  EXPECT_FALSE(engine::Application::isQuitting());
  EXPECT_TRUE(Shows("landing"));
  Press();  // ignored
  Press();  // handled within a second of the last handled one: the Cardboard edition quits
  EXPECT_TRUE(engine::Application::isQuitting());
}

}  // namespace
}  // namespace cmtest
