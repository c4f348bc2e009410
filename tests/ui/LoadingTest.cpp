/*
 * Drives three loading widgets frame by frame, with 60 steps standing for one second, and checks
 * their alpha, position and event counts. Each fixture's Make builds a widget on an object that is
 * inactive while its components and fields are set, then activates it. Spinner covers the circle
 * that a set of owner bits keeps visible, Indicator the image placed ahead of the head, and Dwell
 * the ring that fills while a pointer rests on it. The fixtures keep the image, group or counter
 * that a test reads back, so a second Make in one test replaces what the first one stored.
 */
#include <gtest/gtest.h>

#include "DevMode/GyroTrackingSetupForTesting.h"
#include "WidgetsFixture.h"
#include "engine/ui/Canvas.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/ImageFillProgressor.h"
#include "ui/widgets/LoadingIndicator.h"
#include "ui/widgets/LoadingCircle.h"

using namespace Varnok;
using widgetstest::WidgetsTest;

namespace {

class Spinner : public WidgetsTest {
 protected:
  // A circle with an image; with a canvas group when asked.
  std::shared_ptr<LoadingCircle> Make(bool withGroup, float fadingTime = 1.0f) {
    auto o = Inactive("Spinner");
    image = o->AddComponent<engine::ui::Image>();
    auto circle = o->AddComponent<LoadingCircle>();
    circle->fadingTime = fadingTime;
    // Without a group the member keeps its earlier value, so Alpha reads the image only while no
    // grouped circle has been made in the test.
    if (withGroup) circle->canvasGroup = group = o->AddComponent<engine::ui::CanvasGroup>();
    o->SetActive(true);
    return circle;
  }
  float Alpha() const { return group ? group->alpha : image->alpha(); }
  std::shared_ptr<engine::ui::Image> image;
  std::shared_ptr<engine::ui::CanvasGroup> group;
};

// The in-world loading indicator: an image with its timed fader on an object under its
// canvas, placed ahead of the head.
class Indicator : public WidgetsTest {
 protected:
  std::shared_ptr<LoadingIndicator> Make(const std::shared_ptr<engine::Object>& head) {
    canvas = engine::Object::Create("IndicatorCanvas");
    auto o = engine::Object::Create("Indicator", canvas);
    o->SetActive(false);
    image = o->AddComponent<engine::ui::Image>();
    o->AddComponent<ImageTimedFader>()->Duration = 0.1f;
    auto indicator = o->AddComponent<LoadingIndicator>();
    indicator->headTransform = head;
    o->SetActive(true);
    // One frame passes before the caller gets the indicator, so FadeIn is called on a component
    // that has already lived through a step.
    Step();
    return indicator;
  }
  std::shared_ptr<engine::Object> canvas;
  std::shared_ptr<engine::ui::Image> image;
};

TEST_F(Indicator, FadesInAheadOfTheHeadByItsYawAndANewOneStartsWhereTheLastWas) {
  auto head = engine::Object::Create("Head");
  head->SetPosition({1, 1.5f, 0});
  // Turned right and looking down: only the turn places the indicator.
  head->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                    glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0)));
  // The head's forward is (cos 40°, -sin 40°, 0). Flattened to the turn alone it is (1, 0, 0), and
  // two units along it from (1, 1.5, 0) gives the (3, 1.5, 0) expected below. Had the pitch
  // counted, x would be about 2.53 and y about 0.21.
  auto indicator = Make(head);
  int fadedIn = 0, fadedOut = 0;
  indicator->E_FadedIn_OneShot += [&] { ++fadedIn; };
  indicator->FadeIn();
  const glm::vec3 at = canvas->position();
  EXPECT_NEAR(at.x, 3, 1e-4f);
  EXPECT_NEAR(at.y, 1.5f, 1e-4f);
  EXPECT_NEAR(at.z, 0, 1e-4f);
  const glm::vec3 forward = canvas->rotation() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(forward.x, 1, 1e-4f);
  EXPECT_NEAR(forward.y, 0, 1e-4f) << "upright";
  StepUntil([&] { return fadedIn > 0; }, 200);
  ASSERT_EQ(fadedIn, 1);
  EXPECT_GE(image->color.a, 1.0f);
  indicator->FadeIn();  // already in: faded in again at once
  Step(5);
  EXPECT_EQ(fadedIn, 1) << "a one-shot";

  // The fade out waits 4 frames and the hold before the alpha moves.
  indicator->E_FadedOut_OneShot += [&] { ++fadedOut; };
  indicator->FadeOut();
  Step(6);
  EXPECT_GE(image->color.a, 1.0f);
  StepUntil([&] { return fadedOut > 0; }, 400);
  EXPECT_EQ(fadedOut, 1);
  EXPECT_LE(image->color.a, 0.0f);

  // Without a head a new indicator fades in where the last one was placed.
  engine::DestroyImmediate(canvas);
  // Make stores a new canvas in the member, so the distance below runs from the new canvas to the
  // place of the destroyed one. The last placement therefore has to outlive the indicator that
  // made it.
  auto again = Make(nullptr);
  again->FadeIn();
  EXPECT_NEAR(glm::distance(canvas->position(), at), 0, 1e-4f);
}

TEST_F(Spinner, StaysWhileAnyOwnerHoldsABitAndFadesOutAfterTheLast) {
  auto circle = Make(true);
  EXPECT_FALSE(circle->IsVisible());
  circle->RunForProcess(LoadingCircle::Login);
  circle->RunForProcess(LoadingCircle::ContentDownload);
  // 70 frames outlast the one-second group fade, so the circle is fully in before any bit is taken
  // away.
  Step(70);
  EXPECT_TRUE(circle->IsVisible());
  circle->RemoveLock(LoadingCircle::Login);
  circle->RemoveLock(LoadingCircle::MagicCodeResolution);  // never set: harmless
  Step(70);
  EXPECT_TRUE(circle->isRunning());
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  EXPECT_EQ(circle->loadingLock(), LoadingCircle::ContentDownload);
  circle->RemoveLock(LoadingCircle::ContentDownload);
  // The running state drops with the last bit, while the alpha needs another second to follow. 30
  // frames are half of that fade and 65 are past its end.
  EXPECT_FALSE(circle->isRunning());
  Step(30);
  EXPECT_GT(Alpha(), 0.0f);  // still fading: the group fade takes a second
  Step(35);
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(Spinner, AZeroMaskNeitherShowsNorChangesTheBits) {
  auto circle = Make(true);
  circle->RunForProcess(LoadingCircle::NotLoading);
  Step(70);
  EXPECT_FALSE(circle->isRunning());
  EXPECT_EQ(circle->loadingLock(), 0u);
  EXPECT_FALSE(circle->IsVisible());
}

TEST_F(Spinner, FadesOverFadingTimeWithoutAGroupAndOverOneSecondWithOne) {
  auto plain = Make(false, 2.0f);
  // The second Make overwrites the image member, so the plain circle's image is kept here.
  auto plainImage = image;
  auto grouped = Make(true, 2.0f);
  plain->Run();
  grouped->Run();
  // 65 frames are 65/120 of the plain circle's two-second fade, about 0.54. The grouped circle was
  // given the same two seconds but is already full, because its fade ignores fadingTime.
  Step(65);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_NEAR(plainImage->alpha(), 0.55f, 0.05f);
  Step(60);
  EXPECT_FLOAT_EQ(plainImage->alpha(), 1.0f);
}

TEST_F(Spinner, RunAndStopIgnoreTheBitsAndTurnOnlyWhileVisible) {
  auto circle = Make(true);
  circle->rotationSpeed = 90;
  Step(10);
  // This is the identity rotation, w first: ten frames with a speed set have not turned a hidden
  // circle.
  EXPECT_EQ(circle->gameObject()->localRotation, glm::quat(1, 0, 0, 0));
  circle->RunForProcess(LoadingCircle::Login);
  // Stop leaves the Login bit set, and Run then shows the circle without touching the bits, so the
  // two ways of control stay independent.
  circle->Stop();
  EXPECT_EQ(circle->loadingLock(), LoadingCircle::Login);
  circle->Run();
  Step(120);
  EXPECT_NE(circle->gameObject()->localRotation, glm::quat(1, 0, 0, 0));
}

class Dwell : public WidgetsTest {
 protected:
  std::shared_ptr<ImageFillProgressor> Make() {
    auto o = Inactive("Warp");
    auto p = o->AddComponent<ImageFillProgressor>();
    // The ring image lives on an object of its own, which is activated before the progressor that
    // fills it.
    p->progressImage = Inactive("Ring")->AddComponent<engine::ui::Image>();
    p->progressImage->gameObject()->SetActive(true);
    o->SetActive(true);
    p->E_OnProgressFilled += [this] { ++fired; };
    return p;
  }
  int fired = 0;
};

TEST_F(Dwell, TheFirstSecondAfterActivationDoesNotCount) {
  auto p = Make();
  p->SetActive(true, false);
  p->OnPointerEnterBounds();
  // If the first second counted, 1.2 s of dwell would fill (1.2 - 0.8) / 0.5 = 0.8 of the ring.
  // Only 0.2 s counts, which is still inside the 0.8 s loading delay.
  Step(72);  // 1.2 s
  EXPECT_FLOAT_EQ(p->fillAmount(), 0.0f);
  EXPECT_EQ(fired, 0);
}

TEST_F(Dwell, FillsAfterTheLoadingDelayAndFiresOnceOnTheFrameAfterFull) {
  auto p = Make();
  p->SetActive(true, false);
  Step(60);  // activation delay over
  p->OnPointerEnterBounds();
  EXPECT_TRUE(ImageFillProgressor::IsLoading());
  Step(48);  // 0.8 s of dwell: the ring just starts
  EXPECT_LT(p->fillAmount(), 0.05f);
  const int frames = StepUntil([&] { return p->fillAmount() >= 1.0f; });  // 0.5 s later it is full
  EXPECT_NEAR(frames, 30, 1);
  EXPECT_EQ(fired, 0);
  Step();
  EXPECT_EQ(fired, 1);
  Step(60);
  EXPECT_EQ(fired, 1);
  // The pointer has not left and is not entered again; this call alone lets the full ring start
  // over. The steps after it allow 60 frames of activation delay, 48 of loading delay, 30 of
  // filling and one for the event, 139 of the 140.
  p->SetActive(true, true);
  Step(60 + 80);
  EXPECT_EQ(fired, 2);
}

TEST_F(Dwell, PointingAwayDrainsAtTheRateItGrew) {
  auto p = Make();
  p->SetActive(true, false);
  Step(60);
  p->OnPointerEnterBounds();
  Step(60);  // 1 s of dwell: fill (1 - 0.8) / 0.5 = 0.4
  EXPECT_NEAR(p->fillAmount(), 0.4f, 0.04f);
  p->OnPointerExitBounds();
  EXPECT_FALSE(ImageFillProgressor::IsLoading());
  // Filling takes 0.5 s, a rate of 2 per second, so 0.1 s of draining takes 0.2 off the 0.4.
  Step(6);  // 0.1 s
  EXPECT_NEAR(p->fillAmount(), 0.2f, 0.04f);
  Step(60);
  EXPECT_FLOAT_EQ(p->fillAmount(), 0.0f);
  EXPECT_LE(p->progress(), 0.0f);
}

// In flat mode the ring sits on the centre cursor, found by what it is, not a guessed name.
TEST_F(Dwell, InFlatModeTheRingFollowsTheCentreCursor) {
  auto cursor = engine::Object::Create("NonVRCenterCursor");
  cursor->AddComponent<NonVRCenterCursor>();
  cursor->SetPosition({1, 2, 3});
  auto p = Make();
  p->SetActive(true, false);
  p->OnPointerEnterBounds();
  EXPECT_EQ(p->_pointer, cursor);
  // Entering finds the cursor, but the ring is moved to it by the next frame.
  Step();
  EXPECT_EQ(p->progressImage->gameObject()->position(), glm::vec3(1, 2, 3));
}

TEST_F(Dwell, NothingFillsWhileTheGyroTestModeRuns) {
  auto p = Make();
  GyroTrackingSetupForTesting::TestMode = true;
  p->SetActive(true, false);
  p->OnPointerEnterBounds();
  // 200 frames are about 3.3 s, well over the 2.3 s that activation, loading delay and filling
  // need together, so an empty ring here is due to the test mode.
  Step(200);
  // The flag is static and would carry over into later tests, so it is cleared before the checks.
  GyroTrackingSetupForTesting::TestMode = false;
  EXPECT_EQ(fired, 0);
  EXPECT_FLOAT_EQ(p->fillAmount(), 0.0f);
}

}  // namespace
