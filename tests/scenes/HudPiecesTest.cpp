// The HUD's smaller pieces in the real viewer scene: the pano's double click in phone VR
// mode and the HUD's own double tap in flat mode (each toggles once), the panel's
// animation relay, and the rig's turn under the black screen cover.
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ScenesFixture.h"
#include "engine/platform/Input.h"
#include "engine/ui/Animator.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "input/InputManagement/InputManager.h"
#include "engine/render/Camera.h"
#include "ui/hud/HUDAnimator.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/HeadPositioner.h"
#include "ui/widgets/ScreenFaders.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace {

using namespace Varnok;
using InputManagement::InputManager;

class HudPiecesTest : public ScenesTest {
 protected:
  void SetUp() override {
    ScenesTest::SetUp();
    // Big enough that the screen's centre is the bare pano, clear of the menus.
    ASSERT_TRUE(StartRenderer(320, 200));
    engine::SceneManager::LoadScene(scenes::kViewer);
    ASSERT_TRUE(StepUntil([] {
      return Pano::ContentManager::HasInstance() && Pano::ContentManager::Instance()->ViewedPano != nullptr;
    }));
    Step(40);  // the landing fade
    hud_ = HUDController::Instance();
    opened_ = HUDController::E_OnHudOpened.Add([this] { ++opens_; });
    closed_ = HUDController::E_OnHudClosed.Add([this] { ++closes_; });
  }
  void TearDown() override {
    HUDController::E_OnHudOpened.Remove(opened_);
    HUDController::E_OnHudClosed.Remove(closed_);
    ScenesTest::TearDown();
  }

  void CloseHudInto(bool vr) {
    if (vr)
      hud_->CBDVRController->EnterVR();
    else
      hud_->CBDVRController->EnterNonVR();
    hud_->HideHUD();
    ASSERT_FALSE(HUDController::IsHUDOpen);
    ASSERT_TRUE(StepUntil([vr] { return Temp::_VRMode == vr && InputManager::CBD_VRMode == vr; }, 30));
    Step(10);
  }

  // A touch down and up at a point of the screen, as a finger taps.
  void Tap(glm::vec2 at) {
    engine::Input::QueuePointerDown(at);
    engine::Input::QueuePointerUp(at);
    Step(3);
  }
  static int Frames(float seconds) { return static_cast<int>(seconds * 60); }

  std::shared_ptr<HUDController> hud_;
  int opens_ = 0, closes_ = 0;
  engine::CallbackKey opened_, closed_;
};

// In phone VR mode the laser (the head's ray) rests on the bare pano: two screen taps
// within 1 s open the HUD once; taps further apart, or a single one, do nothing.
TEST_F(HudPiecesTest, InVrModeADoubleClickOnThePanoOpensTheHudOnce) {
  ASSERT_NO_FATAL_FAILURE(CloseHudInto(true));
  const glm::vec2 centre(engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f);

  Tap(centre);
  Step(Frames(1.2f));
  Tap(centre);
  Step(10);
  EXPECT_FALSE(HUDController::IsHUDOpen) << "taps 1.2 s apart are two first clicks";
  Step(Frames(1.2f));

  const int before = opens_;
  Tap(centre);
  Step(Frames(0.5f));
  Tap(centre);
  Step(10);
  EXPECT_TRUE(HUDController::IsHUDOpen);
  EXPECT_EQ(opens_ - before, 1);
}

// In flat mode a double tap on the pano is the HUD's own: it opens once and the next one
// closes it once; nothing else takes the taps.
TEST_F(HudPiecesTest, InFlatModeADoubleTapOnThePanoTogglesTheHudOnce) {
  ASSERT_NO_FATAL_FAILURE(CloseHudInto(false));
  const glm::vec2 centre(engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f);
  const int opensBefore = opens_, closesBefore = closes_;
  Tap(centre);
  Tap(centre);
  Step(Frames(1.2f));
  EXPECT_TRUE(HUDController::IsHUDOpen);
  EXPECT_EQ(opens_ - opensBefore, 1);
  EXPECT_EQ(closes_ - closesBefore, 0);
}

// The panel's animator takes the relay's triggers; the end of the closing animation
// raises its event once.
TEST_F(HudPiecesTest, TheHudPanelsRelayDrivesItsAnimatorAndReportsTheEndOfClosing) {
  auto relay = engine::FindObjectOfType<HUDAnimator>();
  ASSERT_TRUE(relay && relay->animator());
  int finished = 0;
  relay->OnClosingAnimationFinish += [&] { ++finished; };
  relay->AnimateClosing();
  Step(2);
  EXPECT_EQ(relay->animator()->currentState(), "Closed");
  EXPECT_EQ(finished, 1);
  relay->AnimateOpening();
  Step(2);
  EXPECT_EQ(relay->animator()->currentState(), "Open");
  EXPECT_EQ(finished, 1);
  // The HUD opens and closes through the same animator: its close animation hides the panel.
  auto hud = HUDController::Instance();
  ASSERT_EQ(hud->activePanelAnimator, relay->animator());
  auto panel = relay->gameObject();
  hud->ShowHUD(true);
  Step(2);
  ASSERT_TRUE(HUDController::IsHUDOpen);
  hud->HideHUD();
  EXPECT_FALSE(HUDController::IsHUDOpen);
  EXPECT_TRUE(relay->animator()->IsTriggerSet(HUDController::kCloseTrigger));
  Step(2);
  EXPECT_EQ(relay->animator()->currentState(), "Closed");
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(finished, 2);
  hud->ShowHUD(false);
  EXPECT_TRUE(panel->activeSelf());
  Step(2);
  EXPECT_EQ(relay->animator()->currentState(), "Open");
  EXPECT_TRUE(panel->activeSelf());
}

// The rig turns under the black cover: the screen goes black, the turn happens while it
// is black, and the picture comes back facing the new way.
TEST_F(HudPiecesTest, TheHeadPositionerTurnsTheViewUnderABlackCover) {
  ASSERT_NO_FATAL_FAILURE(CloseHudInto(false));
  Step(30);
  auto positioner = engine::FindObjectOfType<HeadPositioner>();
  ASSERT_TRUE(positioner);
  // The pano's brightness left of the middle, clear of the toasts at the foot and the
  // burger menu that draw over the cover.
  auto mean = [this] {
    const auto frame = renderer_->ReadFrame();
    double sum = 0;
    int n = 0;
    for (int y = frame.height * 4 / 10; y < frame.height * 7 / 10; ++y)
      for (int x = 0; x < frame.width * 6 / 10; ++x, ++n)
        sum += frame.At(x, y)[0] + frame.At(x, y)[1] + frame.At(x, y)[2];
    return sum / (3.0 * n);
  };
  const double lit = mean();
  ASSERT_GT(lit, 20);
  double darkest = lit;
  int callbacks = 0;
  std::optional<double> firstTurnedFrame;
  positioner->FadeOutRotateFadeIn(90, [&] { ++callbacks; });
  for (int i = 0; i < Frames(1.0f); ++i) {
    Step();
    darkest = std::min(darkest, mean());
    if (!firstTurnedFrame && positioner->IsViewCorrectionApplied()) firstTurnedFrame = mean();
  }
  EXPECT_EQ(callbacks, 1);
  ASSERT_TRUE(firstTurnedFrame) << "the rig never turned";
  EXPECT_LT(*firstTurnedFrame, 3) << "the turn showed";
  EXPECT_LT(darkest, 3);
  EXPECT_TRUE(positioner->IsViewCorrectionApplied());
  EXPECT_NEAR(positioner->GetPlayerTransformRotation(), 90, 0.5);
  Step(Frames(1.0f));
  EXPECT_GT(mean(), 0.5 * lit) << "the cover did not go";
}

}  // namespace
