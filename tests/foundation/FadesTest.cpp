// Fades and interpolators on the stepped engine clock (frames of 0.1 s), the actions called
// by animation events, the directory helpers and the per-edition behaviours.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "FoundationFixture.h"
#include "engine/Files.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformState.h"
#include "engine/render/Material.h"
#include "foundation/Utils/DirectoryUtils.h"
#include "foundation/Utils/Fades.h"
#include "foundation/startup/EditionBehaviours.h"
#include "support/TempDir.h"

using namespace Varnok;

namespace {

// A bare component that serves only to start and stop coroutines.
struct Host : engine::Component {};

class FadesTest : public foundationtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Keeps the tests off a real sound device; the one that listens to the mix allows it again for
    // itself.
    engine::audio::AudioOutput::SetDeviceAllowed(false);
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::audio::AudioOutput::Reset();
  }
  static void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(0.1);
  }
  // Red, green and blue differ from each other, so a fade that touched more than alpha would show.
  static std::shared_ptr<engine::render::Material> MaterialWithAlpha(float a) {
    auto m = std::make_shared<engine::render::Material>("Unlit/Texture");
    m->SetColor(engine::Color{0.2f, 0.4f, 0.6f, a});
    return m;
  }
};

TEST_F(FadesTest, MaterialFadesFollowSpeedOrDurationAndCallTheirActionOnce) {
  auto in = MaterialWithAlpha(0);
  int inEnded = 0;
  // The third argument's partner here is a speed, not a time: alpha gains 0.5 per second at speed
  // 1, so the whole fade takes 2 s.
  MaterialFader::Instance()->FadeIn(in, 1.0f, [&] { ++inEnded; });
  Tick(10);  // 1 s at speed 1: half way
  EXPECT_NEAR(in->color().a, 0.5f, 1e-4);
  EXPECT_NEAR(in->color().r, 0.2f, 1e-6);  // the other channels stay
  Tick(10);
  EXPECT_NEAR(in->color().a, 1.0f, 1e-4);
  EXPECT_EQ(inEnded, 0);  // the end is seen at the next step
  // Three frames rather than one, to show that the action is not called again after the end.
  Tick(3);
  EXPECT_EQ(inEnded, 1);

  auto out = MaterialWithAlpha(1);
  int outEnded = 0;
  MaterialFader::Instance()->FadeOutWithDuration(out, 0.5f, [&] { ++outEnded; });
  Tick(2);
  // 0.2 s of a 0.5 s fade leaves 1 - 0.2 / 0.5 = 0.6.
  EXPECT_NEAR(out->color().a, 0.6f, 1e-4);
  Tick(5);
  EXPECT_EQ(out->color().a, 0.0f);
  EXPECT_EQ(outEnded, 1);

  // Already at the target: the action at once, the colour untouched.
  auto done = MaterialWithAlpha(1);
  int doneEnded = 0;
  MaterialFader::Instance()->FadeInWithDuration(done, 3.0f, [&] { ++doneEnded; });
  // No frame has run since the call, so the action was called inside it.
  EXPECT_EQ(doneEnded, 1);
  EXPECT_EQ(done->color(), (engine::Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(FadesTest, ASoundFadeOutFallsLinearlyAndEndsExactlyAtItsTarget) {
  auto object = engine::Object::Create("Music");
  auto source = object->AddComponent<engine::audio::AudioSource>();
  auto fade = object->AddComponent<SoundFade>();
  // The fade already holds the source of its own object when AddComponent returns; here the source
  // was added first.
  ASSERT_EQ(fade->audioSource, source);
  fade->FadeType = SoundFadeType::FadeOut;
  fade->TargetValue = 0;
  fade->FadeTime = 1;
  fade->StartFade();
  // Index 0 is the volume before any frame, so volumes[i] belongs to i frames, or i * 0.1 s.
  std::vector<float> volumes{source->volume()};
  for (int i = 0; i < 12; ++i) {
    Tick();
    volumes.push_back(source->volume());
  }
  for (int i = 0; i <= 10; ++i) EXPECT_NEAR(volumes[i], 1.0f - 0.1f * i, 1e-4) << i;
  EXPECT_EQ(volumes[11], 0.0f);  // the end sets the target itself
  EXPECT_EQ(volumes[12], 0.0f);

  // Started again it begins from its start value; a fade in rises from 0.
  fade->FadeType = SoundFadeType::FadeIn;
  fade->TargetValue = 0.8f;
  fade->FadeTime = 0.5f;
  fade->StartFade();
  EXPECT_EQ(source->volume(), 0.0f);
  Tick(2);
  // 0.2 s of 0.5 s is 0.4 of the way, and 0.4 * 0.8 = 0.32.
  EXPECT_NEAR(source->volume(), 0.32f, 1e-4);
  Tick(4);
  EXPECT_FLOAT_EQ(source->volume(), 0.8f);
}

TEST_F(FadesTest, TheMixedOutputFollowsTheFadeCurveDownToSilence) {
  // SDL's dummy driver plays without sound hardware. The variable has to be set before the device
  // is opened.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::audio::AudioOutput::SetDeviceAllowed(true);
  auto object = engine::Object::Create("Music");
  auto source = object->AddComponent<engine::audio::AudioSource>();
  // A constant level of 0.5 makes each captured sample a direct reading of the volume: half volume
  // is heard as 0.25. The clip is short, so it has to loop to last through the fade.
  source->SetClip(engine::audio::AudioClip::FromSamples(std::vector<float>(4800 * 2, 0.5f)));
  source->SetLoop(true);
  auto fade = object->AddComponent<SoundFade>();
  fade->FadeType = SoundFadeType::FadeOut;
  fade->TargetValue = 0;
  fade->FadeTime = 0.4f;
  // Capture starts before Play so that the loud beginning is not lost.
  engine::audio::AudioOutput::StartCapture();
  source->Play();
  fade->StartFade();
  // Real time and engine time step together.
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine::Engine::Get().Step(0.02);
  }
  // Gives the output time to play what is still on its way, so the capture ends in silence.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto heard = engine::audio::AudioOutput::TakeCaptured();
  engine::audio::AudioOutput::Reset();
  // Means over 20 ms windows: from near 0.5 down, never rising, ending in exact silence.
  const size_t window = 960 * 2;
  ASSERT_GT(heard.size(), window * 10);
  std::vector<double> means;
  // An incomplete window at the end is left out, since its mean would cover less time.
  for (size_t at = 0; at + window <= heard.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += heard[i];
    means.push_back(sum / window);
  }
  EXPECT_GT(means.front(), 0.35);
  // The small allowance covers rounding in the sums; a true rise in volume would exceed it.
  for (size_t i = 1; i < means.size(); ++i) EXPECT_LE(means[i], means[i - 1] + 1e-6) << i;
  EXPECT_EQ(means.back(), 0.0);
  // Counts the windows strictly between silence and nearly full level. A volume cut off at once
  // would leave hardly any of them.
  const auto quiet = std::count_if(means.begin(), means.end(), [](double m) { return m > 0 && m < 0.4; });
  EXPECT_GE(quiet, 3) << "the volume falls in steps, not at once";
}

TEST_F(FadesTest, ASoundFadeStartsOnAwakeWhenAsked) {
  auto object = engine::Object::Create("Inactive");
  // On an active object Awake would run inside AddComponent, before the fields below could be set.
  object->SetActive(false);
  auto source = object->AddComponent<engine::audio::AudioSource>();
  auto fade = object->AddComponent<SoundFade>();
  fade->ShouldStartOnAwake = true;
  fade->FadeTime = 1;
  object->SetActive(true);
  // Activating the object started the fade at once, without waiting for a frame. Type and target
  // keep their defaults, and the volume rises from 0 to 0.5 in half the fade time.
  EXPECT_EQ(source->volume(), 0.0f);
  Tick(5);
  EXPECT_NEAR(source->volume(), 0.5f, 1e-4);
}

TEST_F(FadesTest, InterpolatorsMoveLinearlyEasedOrByTheirSpeed) {
  // The curve agrees with x² / (x² + (1 - x)²) at these points: 0.25 gives 0.0625 / 0.625 = 0.1.
  // It starts slowly and is symmetric about the middle.
  EXPECT_FLOAT_EQ(PositionInterpolator::SmoothZeroToOneFunction(0), 0);
  EXPECT_FLOAT_EQ(PositionInterpolator::SmoothZeroToOneFunction(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(PositionInterpolator::SmoothZeroToOneFunction(0.25f), 0.1f);
  EXPECT_FLOAT_EQ(PositionInterpolator::SmoothZeroToOneFunction(1), 1);

  auto linear = engine::Object::Create("Linear");
  auto eased = engine::Object::Create("Eased");
  auto host = engine::Object::Create("Host")->AddComponent<Host>();
  host->StartCoroutine(PositionInterpolator::NormalLerp(linear, {0, 0, 0}, {10, 0, 0}));
  host->StartCoroutine(PositionInterpolator::LocalSmoothStartAndEndLerp(eased, {0, 0, 0}, {0, 4, 0}));
  EXPECT_EQ(linear->position().x, 0.0f);  // the first step uses no elapsed time
  Tick(3);
  EXPECT_NEAR(linear->position().x, 2.0f, 1e-4);  // the time measured one step earlier
  // Eight frames in all, of which seven count: 0.7 of the way to 10.
  Tick(5);
  EXPECT_NEAR(linear->position().x, 7.0f, 1e-4);
  EXPECT_GT(eased->localPosition.y, 2.0f);  // 0.7 s eased: past half way
  // A loose upper bound of 4.2, half as much again as the linear 2.8.
  EXPECT_LT(eased->localPosition.y, 4.0f * 0.7f * 1.5f);
  // 14 frames are well past the end, where both must stand exactly on the target and not merely
  // near it.
  Tick(6);
  EXPECT_EQ(linear->position(), glm::vec3(10, 0, 0));
  EXPECT_EQ(eased->localPosition, glm::vec3(0, 4, 0));

  // With no margin the dynamic lerp ends only on the final position itself.
  auto dynamic = engine::Object::Create("Dynamic");
  bool ended = false;
  // The coroutine reads its captures through the lambda object, so the lambda must be a named
  // local that outlives the routine. A temporary would be gone at the first resume.
  auto routine = [&]() -> engine::Routine {
    co_await PositionInterpolator::DynamicPositionLerp(dynamic, {8, 0, 0}, 5.0f, 0.0f);
    ended = true;
  };
  host->StartCoroutine(routine());
  // Each frame half the way that is left (0.1 s * 5).
  for (int i = 0; i < 4; ++i) {
    // Measures what is left before the frame, so the check holds for each frame whatever the
    // starting point.
    const float before = 8.0f - dynamic->position().x;
    Tick();
    EXPECT_NEAR(8.0f - dynamic->position().x, before * 0.5f, 1e-4) << i;
  }
  Tick(6);
  // Halving leaves a remainder after each of these frames, and a margin of 0 does not accept it as
  // arrival.
  EXPECT_FALSE(ended);
  EXPECT_LT(dynamic->position().x, 8.0f);
  auto fast = [&]() -> engine::Routine {
    co_await PositionInterpolator::DynamicPositionLerp(dynamic, {8, 0, 0}, 20.0f, 0.0f);
    ended = true;
  };
  // The old routine must stop first: it would go on moving the same object and could set ended
  // itself.
  host->StopAllCoroutines();
  host->StartCoroutine(fast());  // a step of the whole way lands on it
  // 0.1 s * 20 would be twice the way that is left, yet the object lands on 8 and does not
  // overshoot.
  Tick(2);
  EXPECT_TRUE(ended);
  EXPECT_EQ(dynamic->position(), glm::vec3(8, 0, 0));
}

TEST_F(FadesTest, AnimationEventsCallTheFirstActionRegisteredByName) {
  auto link = engine::Object::Create("Link")->AddComponent<AnimationEventLink>();
  auto door = engine::Object::Create("Door");
  std::vector<std::string> calls;
  const std::string text = link->AddEvent(door, {"Open", [&] { calls.push_back("first"); }});
  // The event text is the object's name and the action's name joined by a bar, and CallEvent looks
  // the action up by it.
  EXPECT_EQ(text, "Door|Open");
  // A second registration under the same names gives the same text, but does not replace the first
  // action.
  EXPECT_EQ(link->AddEvent(door, {"Open", [&] { calls.push_back("second"); }}), "Door|Open");
  EXPECT_TRUE(link->CallEvent(text));
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  EXPECT_FALSE(link->CallEvent("Door|Close"));
  EXPECT_FALSE(link->CallEvent("Window|Open"));
  // The constant must keep matching the method's name, so the two have to be renamed together.
  EXPECT_EQ(std::string(AnimationEventLink::FunctionName), "CallEvent");
}

TEST_F(FadesTest, DirectoryHelpersFindTrimAndCopy) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir;
  const std::string root = dir / "src";
  // Creates the missing parents as well, since neither src nor b exists yet.
  DirectoryUtils::EnsureDirectoryExistance(root + "/b/deep");
  DirectoryUtils::EnsureDirectoryExistance(root + "/a");
  // Each file holds its own relative path, so a copied file can be recognised by its content.
  for (auto f : {"/z.jpg", "/y.txt", "/a/x.jpg", "/b/w.jpg", "/b/deep/v.jpg", "/pano-2.jpg", "/pano-1.jpg"})
    ASSERT_TRUE(engine::files::WriteAllText(root + f, f));
  // The files of a folder come first, sorted by name, and then its subfolders in order, which puts
  // z.jpg before a/x.jpg. The pattern leaves out y.txt.
  EXPECT_EQ(DirectoryUtils::FindFilesRecursively(root, "*.jpg"),
            (std::vector<std::string>{root + "/pano-1.jpg", root + "/pano-2.jpg", root + "/z.jpg", root + "/a/x.jpg",
                                      root + "/b/w.jpg", root + "/b/deep/v.jpg"}));
  std::optional<std::string> found;
  // The start of a name is enough, and of several matches the first by name is taken.
  EXPECT_TRUE(DirectoryUtils::TryGetFile(root, "pano", found));
  EXPECT_EQ(found, root + "/pano-1.jpg");
  EXPECT_FALSE(DirectoryUtils::TryGetFile(root, "w", found));  // subfolders are not searched
  // A failed search also clears the result of the earlier one, so an old path cannot be mistaken
  // for a match.
  EXPECT_EQ(found, std::nullopt);

  std::vector<std::string> paths{"/p/Assets/x", "/p/Assets/y/z", "/q/r"};
  DirectoryUtils::TrimPathsToRelative(paths);
  // /q/r has no Assets, yet it loses three characters too, as many as stand before Assets in the
  // first path. The paths are expected to share one root.
  EXPECT_EQ(paths, (std::vector<std::string>{"Assets/x", "Assets/y/z", "r"}));
  std::vector<std::string> none;
  // An empty list, or one in which Assets does not occur, throws.
  EXPECT_THROW(DirectoryUtils::TrimPathsToRelative(none), std::invalid_argument);
  std::vector<std::string> noAssets{"/p/x"};
  EXPECT_THROW(DirectoryUtils::TrimPathsToRelative(noAssets), std::invalid_argument);

  // With false only the files directly in the folder are copied, and subfolders are not even
  // created empty.
  DirectoryUtils::CopyDirectory(root, dir / "flat", false);
  EXPECT_TRUE(fs::exists(dir / "flat/z.jpg"));
  EXPECT_FALSE(fs::exists(dir / "flat/a"));
  DirectoryUtils::CopyDirectory(root, dir / "all", true);
  EXPECT_EQ(engine::files::ReadAllText(dir / "all/b/deep/v.jpg"), "/b/deep/v.jpg");
  // Existing files are not overwritten, so copying twice to the same place fails.
  EXPECT_THROW(DirectoryUtils::CopyDirectory(root, dir / "all", true), std::runtime_error);  // files exist
  EXPECT_THROW(DirectoryUtils::CopyDirectory(dir / "missing", dir / "m", true), std::runtime_error);
  // A copy into a folder of its own source does not copy itself over and over.
  DirectoryUtils::CopyDirectory(root + "/b", root + "/b/copy", true);
  EXPECT_TRUE(fs::exists(root + "/b/copy/deep/v.jpg"));
  EXPECT_FALSE(fs::exists(root + "/b/copy/copy"));

  std::vector<int> list{1, 2, 3};
  // Swaps by index, and the middle element stays.
  ListExtensions::Swap(list, 0, 2);
  EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
}

class EditionBehavioursTest : public foundationtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The platform state is reset before and after each test, so keys and a quit request from one
    // do not reach the next.
    engine::platform::ResetState();
    engine::platform::Frame::Install();
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::platform::ResetState();
  }
  // Escape pressed in one frame and released in the next (frames of 0.1 s).
  static void BackKey() {
    // Press and release need separate frames, so one call takes 0.2 s of engine time and the
    // release falls at its end.
    engine::Input::QueueKey(engine::KeyCode::Escape, true);
    engine::Engine::Get().Step(0.1);
    engine::Input::QueueKey(engine::KeyCode::Escape, false);
    engine::Engine::Get().Step(0.1);
  }
  static void Wait(double seconds) {
    // The small margin absorbs rounding: ten additions of 0.1 stay just below 1, and without it
    // Wait(1) would run an eleventh frame.
    for (double t = 0; t < seconds - 1e-9; t += 0.1) engine::Engine::Get().Step(0.1);
  }
};

TEST_F(EditionBehavioursTest, BackToExitQuitsOnTheFirstReleaseOrOnASecondWithinTheThreshold) {
  auto single = engine::Object::Create("Exit")->AddComponent<BackToExit>();
  Wait(1);
  EXPECT_FALSE(engine::Application::isQuitting());
  BackKey();
  EXPECT_TRUE(engine::Application::isQuitting());
}

TEST_F(EditionBehavioursTest, WithADoublePressTwoReleasesHalfASecondApartQuitButOneSecondApartDoNot) {
  auto exit = engine::Object::Create("Exit")->AddComponent<BackToExit>();
  exit->isDoublePressRequired = true;
  Wait(1);
  BackKey();
  EXPECT_FALSE(engine::Application::isQuitting());
  const double first = exit->lastPressTime;
  // 1 s of waiting plus the 0.2 s of the key press.
  EXPECT_NEAR(first, 1.2, 1e-6);
  // 0.8 s and the 0.2 s of the press put this release at 2.2 s, too late to pair with the one at
  // 1.2 s.
  Wait(0.8);  // the next release comes 1 s later
  BackKey();
  EXPECT_FALSE(engine::Application::isQuitting());
  EXPECT_NEAR(exit->lastPressTime, first + 1.0, 1e-6);  // a new window starts
  // 0.3 + 0.2 puts the third release at 2.7 s, within the window opened by the second, so this
  // pair quits.
  Wait(0.3);  // 0.5 s after
  BackKey();
  EXPECT_TRUE(engine::Application::isQuitting());
}

TEST_F(EditionBehavioursTest, MirageSoloBehavioursStayOffOnThePhone) {
  auto only = engine::Object::Create("SoloOnly");
  only->AddComponent<ActiveInMirageSoloOnly>();
  auto ddm = engine::Object::Create("Quit")->AddComponent<DoubleBackToQuitDDM>();
  auto gvr = engine::Object::Create("Gvr")->AddComponent<DoubleBackToQuitGVR>();
  engine::Engine::Get().Step(0.1);
  // One behaviour switches off its whole object, while the other disables only itself.
  EXPECT_FALSE(only->activeSelf());
  EXPECT_FALSE(ddm->enabled());
  // Brings the clock to about 6.1 s, beyond the 5 s interval that the Daydream action keeps.
  Wait(6);
  // Called directly although the component is disabled; it neither quits nor notes the time.
  ddm->ShowConfirmQuitMenu();
  EXPECT_FALSE(engine::Application::isQuitting());
  EXPECT_EQ(ddm->lastQuitMenuShownTime, 0);
  // The Daydream action only keeps its time, at most every 5 s.
  gvr->ShowConfirmQuitMenu();
  const double shown = gvr->lastQuitMenuShownTime;
  EXPECT_GT(shown, 5.0);
  Wait(1);
  gvr->ShowConfirmQuitMenu();
  // Only about 1 s has passed since the first call, so the earlier time stands.
  EXPECT_EQ(gvr->lastQuitMenuShownTime, shown);
  EXPECT_FALSE(engine::Application::isQuitting());
}

}  // namespace
