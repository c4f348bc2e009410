/*
 * Steps scene loaders, permanent objects, the VR transition, the warning screen and a timed fader
 * through simulated frames and checks what each has done by a given frame. The frame counts fit a
 * frame of one sixtieth of a second, so a change of frame length would move them. Several tests
 * call the same method twice in a row to show that a second call is dropped while the first is
 * under way.
 */
#include "StartupFixture.h"
#include "engine/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "foundation/startup/SceneLoaders.h"
#include "foundation/startup/TransitionWarningScreen.h"
#include "foundation/startup/VRModeTransitionController.h"
#include "ui/widgets/Faders.h"

using namespace Varnok;

namespace {

// Three registered scenes leave room to go on twice from scene 0. Each load bumps the counter,
// including the one that enters scene 0, so the counter is cleared after it.
class SceneHelpersTest : public StartupTest {
 protected:
  int loads = 0;
  void SetUp() override {
    StartupTest::SetUp();
    for (int i = 0; i < 3; ++i)
      engine::SceneManager::Register(i, "S" + std::to_string(i), [this] { ++loads; });
    engine::SceneManager::LoadScene(0);
    loads = 0;
  }
};

TEST_F(SceneHelpersTest, ASceneLoaderLoadsTheNextSceneOnce) {
  auto loader = engine::Object::Create("Loader")->AddComponent<SceneLoader>();
  loader->SceneLoadDelay = 0;
  loader->LoadNextScene();
  // Were this call not dropped, the counter below would read 2.
  loader->LoadNextScene();
  Step();  // no delay: the load starts in this frame and ends with it
  EXPECT_EQ(engine::SceneManager::activeBuildIndex(), 1);
  EXPECT_EQ(loads, 1);

  auto delayed = engine::Object::Create("Delayed")->AddComponent<SceneLoader>();
  delayed->SceneLoadDelay = 0.5f;
  delayed->LoadNextScene();
  // 29 frames are about 0.48 seconds, just short of the delay; the three after them bring it to
  // about 0.53.
  Step(29);
  EXPECT_EQ(engine::SceneManager::activeBuildIndex(), 1);
  Step(3);
  EXPECT_EQ(engine::SceneManager::activeBuildIndex(), 2);

  engine::SceneManager::LoadScene(0);
  auto next = engine::Object::Create("Next")->AddComponent<NextSceneLoader>();
  next->LoadNextScene();
  next->LoadNextScene();
  EXPECT_EQ(engine::SceneManager::activeBuildIndex(), 1);  // outside a frame: at once
  // One load from the first loader, one from the delayed one, one for the return to scene 0 and
  // one from this loader make 4. A second load here would also have moved the index to 2.
  EXPECT_EQ(loads, 4);
}

TEST_F(SceneHelpersTest, PermanentObjectsAreMadeOnceAcrossSceneChanges) {
  int made = 0;
  engine::Resources::RegisterTemplate("Tests/Permanent", [&] {
    ++made;
    return engine::Object::Create("PermanentThing");
  });
  // Registering index 0 again replaces the fixture's scene. The list is filled after AddComponent
  // has returned, so the component can read it only later than its creation. The unknown template
  // must not keep the known one from being made.
  engine::SceneManager::Register(0, "S0", [] {
    engine::Object::Create("Init")->AddComponent<PermanentObjectInitializer>()->TemplatesToInstantiate = {
        "Tests/Permanent", "Tests/Unknown"};
  });
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::LoadScene(1);
  EXPECT_TRUE(engine::FindObject("PermanentThing"));
  engine::SceneManager::LoadScene(0);  // back to the scene that holds one
  Step();
  // Scene 0 was built twice and so created two initializers, but just one is left and the template
  // ran once.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(engine::FindObjectsOfType<PermanentObjectInitializer>().size(), 1u);
}

TEST_F(SceneHelpersTest, TheVRTransitionWaitsForTheChoiceAfterItsFadeIn) {
  // Built inactive, as a scene sets the references before the creation hook.
  auto object = engine::Object::Create("Transition");
  object->SetActive(false);
  auto buttonObject = engine::Object::Create("BackToVR");  // outside the overlay's canvas group
  auto button = buttonObject->AddComponent<engine::ui::Button>();
  buttonObject->SetActive(false);
  auto controller = object->AddComponent<VRModeTransitionController>();
  controller->_backToVRButton = button;
  object->SetActive(true);
  ASSERT_EQ(VRModeTransitionController::Instance(), controller);

  // Without an XR display VR is left already: called back at once, nothing shown.
  bool finished = false;
  // Remembered so that the check below shows the early return leaves the button as it was.
  const bool shownBefore = buttonObject->activeSelf();
  EXPECT_TRUE(controller->MakeTransition("Leaving VR", [&] { finished = true; }));
  EXPECT_TRUE(finished);
  EXPECT_EQ(buttonObject->activeSelf(), shownBefore);
  EXPECT_FALSE(controller->IsDuringTransition());
  finished = false;

  engine::XRSettings::enabled = true;
  engine::Input::SetDeviceOrientation(engine::DeviceOrientation::LandscapeLeft);
  EXPECT_TRUE(controller->MakeTransition("Leaving VR", [&] { finished = true; }));
  // A transition is running, so this one is refused and its null callback does not matter.
  EXPECT_FALSE(controller->MakeTransition("again", nullptr));
  auto group = object->GetComponent<engine::ui::CanvasGroup>();
  Step(5);
  // The press is kept until the fade-in is over and then means staying in VR: the overlay fades
  // out, the callback is not run and XR stays enabled.
  engine::ui::ExecuteClick(buttonObject);  // pressed during the fade-in
  EXPECT_LT(group->alpha, 1.0f);
  ASSERT_TRUE(StepUntil([&] { return !controller->IsDuringTransition(); }, 120));
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(engine::XRSettings::enabled);

  // Turning the phone to portrait leaves VR; the button brings it back.
  engine::Input::SetDeviceOrientation(engine::DeviceOrientation::Portrait);
  controller->MakeTransition("Leaving VR", [&] { finished = true; });
  ASSERT_TRUE(StepUntil([&] { return finished; }, 200));
  EXPECT_FALSE(engine::XRSettings::enabled);
  Step();
  // The screen is held in landscape although the device still reports portrait.
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
  // By now the transition has called back, so this press turns XR on again instead of cancelling
  // the way out.
  engine::ui::ExecuteClick(buttonObject);
  ASSERT_TRUE(StepUntil([&] { return !controller->IsDuringTransition(); }, 200));
  EXPECT_TRUE(engine::XRSettings::enabled);
}

TEST_F(SceneHelpersTest, TheWarningScreenCallsBackAsItsFadeOutStarts) {
  auto object = engine::Object::Create("Warning");
  object->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
  auto screen = object->AddComponent<TransitionWarningScreen>();
  int calls = 0;
  double calledAt = -1;
  engine::Delegate<void()> onComplete;
  onComplete += [&] { ++calls, calledAt = engine::Time::time(); };
  screen->ShowScreen("Take off the viewer", onComplete, 1.0f);
  // Dropped because the first message is still showing; otherwise the callback would run twice.
  screen->ShowScreen("dropped", onComplete, 1.0f);
  EXPECT_FALSE(screen->CanDisplayNewScreen());
  ASSERT_TRUE(StepUntil([&] { return screen->CanDisplayNewScreen(); }, 300));
  EXPECT_EQ(calls, 1);
  // The call comes after a fade-in of half a second and the one second of display, 0.5 + 1.0 =
  // 1.5. The fade-out adds another half, so the screen is free at 2.0. Both are absolute clock
  // readings and rely on the clock starting at zero for the test.
  EXPECT_NEAR(calledAt, 1.5, 0.05);
  EXPECT_NEAR(engine::Time::time(), 2.0, 0.05);
  EXPECT_FALSE(object->GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts);
}

TEST_F(SceneHelpersTest, TimedFadersRunTheirOrderOfFadesAndHolds) {
  // Built inactive, as a scene sets the fields before the creation hook.
  auto o = engine::Object::Create("Cover");
  o->SetActive(false);
  auto image = o->AddComponent<engine::ui::Image>();
  auto fader = o->AddComponent<ImageTimedFader>();
  fader->FadingType = FadeType::FadeOut;
  fader->initialAlpha = 1;
  fader->FadingSpeed = 60;  // a single step completes a fade
  fader->DisableOnAwake = false;
  image->color.a = 0.3f;
  o->SetActive(true);
  // Activation put the initial alpha of 1 over the 0.3 set on the image.
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  int fadedIn = 0, fadedOut = 0, finished = 0;
  fader->m_onFadedIn += [&] { ++fadedIn; };
  fader->m_onFadedOut += [&] { ++fadedOut; };
  fader->OnFinished += [&] { ++finished; };
  Step();
  fader->FadeOut();
  // The fade itself needs one frame, so nearly all of the time goes into the hold: after 59 frames
  // nothing has changed, and by frame 62 the fade is done.
  Step(59);  // the hold: one second at full alpha
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  EXPECT_TRUE(fader->IsBusy);
  Step(3);
  // At most zero rather than equal, since a step this large may pass it.
  EXPECT_LE(image->color.a, 0.0f);
  EXPECT_EQ(fadedOut, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(fader->IsBusy);

  // A fade that is already complete ends in its first step, leaving the alpha.
  fader->FadingType = FadeType::FadeIn;
  image->color.a = 1;
  fader->FadeIn();
  // No frame was stepped since the call, so FadeIn takes its first step itself and raises the
  // event before it returns.
  EXPECT_EQ(fadedIn, 1);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
}

}  // namespace
