// Video on the viewers, with clips made by the ffmpeg tool: a video pano playing into the
// spherical viewer, the animation video spot player's two-player protocol, and the
// animation overlay's patch.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ViewerTestSupport.h"
#include "engine/Files.h"
#include "engine/video/VideoPlayer.h"
#include "overlays/Animation/TestOverlay.h"
#include "support/TempDir.h"
#include "viewer/Viewer/AnimationVideoSpotPlayer.h"
#include "viewer/content_model/AnimationVideoSpot.h"
#include "viewer/content_model/VideoData.h"
#include "viewer/content_model/VideoPano.h"

using namespace viewertest;
using Varnok::Pano::AnimationVideoSpot;
using Varnok::Pano::AnimationVideoSpotPlayer;
using Varnok::Pano::PanoType;

namespace {

// Runs real clips through the viewers and the spot player, and checks the pixels, textures and
// callback counts that result. The clips are made once for the suite, and a test of the fixture
// stops in SetUp if that failed. Frames arrive from a decoder thread, so these tests step until a
// condition holds instead of counting on a fixed frame. The overlay tests need no clip: they hand
// textures made in memory to an overlay and feed it through the static hooks of TestOverlayLink.
testsupport::TempDir* g_dir = nullptr;
// Carries the result of the suite's set-up to each SetUp, where the failed assertion keeps the
// test body from running.
bool g_made = false;

// args goes in unquoted so that the shell splits it into options, while the output path is quoted.
// Without -nostdin ffmpeg could read from the terminal of the test run; -y overwrites without
// asking.
bool MakeClip(const std::string& args, const std::string& file) {
  const std::string command = "ffmpeg -nostdin -v error -y " + args + " '" + *g_dir / file + "'";
  return std::system(command.c_str()) == 0 && engine::files::FileExists(*g_dir / file);
}

struct TestVideoPano : Varnok::Pano::VideoPano {
  explicit TestVideoPano(const std::string& id) {
    SetId(id);
    // A name before :: is looked up as a type or namespace, so the member PanoType does not hide
    // the enum of the same name here.
    PanoType = PanoType::VidSphericalMono;
  }
};

std::shared_ptr<AnimationVideoSpot> Spot(const std::string& file) {
  auto spot = std::make_shared<AnimationVideoSpot>();
  // Latitude ends up as the horizontal centre of the patch and Longitude, negated, as the vertical
  // one: this spot lies around (10, -5).
  spot->Latitude = 10, spot->Longitude = 5;
  spot->Video = std::make_shared<Varnok::Pano::VideoData>(*g_dir / file, Varnok::Pano::FileSource::Local, "video/mp4");
  return spot;
}

class VideoTest : public ViewerTest {
 protected:
  static void SetUpTestSuite() {
    g_dir = new testsupport::TempDir();
    // 3 s at 10 fps, 64 x 32: yellow upper half, red lower half.
    g_made = MakeClip("-f lavfi -i color=c=red:s=64x32:r=10:d=3,drawbox=x=0:y=0:w=64:h=16:color=yellow:t=fill "
                      "-c:v libx264 -pix_fmt yuv420p -g 5",
                      "pano.mp4") &&
             MakeClip("-f lavfi -i color=c=blue:s=32x32:r=10:d=1 -c:v libx264 -pix_fmt yuv420p", "spot.mp4") &&
             engine::files::WriteAllText(*g_dir / "broken.mp4", "no video here");
  }
  static void TearDownTestSuite() {
    delete g_dir;
    g_dir = nullptr;
  }
  void SetUp() override {
    ViewerTest::SetUp();
    ASSERT_TRUE(g_made) << "the ffmpeg tool could not make the test clips";
  }
  // Steps frames of dt, giving the decoder thread time, until pred holds.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames = 200, double dt = 0.05) {
    // pred is asked before each step, so nothing is stepped if it already holds. By default this
    // gives up after 200 * 0.05 = 10 s of engine time, with at least 1 s of real time for the
    // decoder. A pred that stays false runs exactly maxFrames steps.
    for (int i = 0; i < maxFrames && !pred(); ++i) {
      engine::Engine::Get().Step(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
  }
};

TEST_F(VideoTest, VideoPanoPlaysIntoTheSphericalViewer) {
  auto player = engine::Object::Create("VideoPanoPlayer")->AddComponent<engine::video::VideoPlayer>();
  auto pano = std::make_shared<TestVideoPano>("video");
  // The id has to equal that of the pano made above, or the viewer leaves its materials alone, as
  // the end of this test shows.
  Varnok::Pano::ViewerSceneLink::ViewedPanoId = [] { return std::string("video"); };
  Varnok::Pano::ViewerSceneLink::VideoPlayerOf = [player](const Varnok::Pano::VideoPano&) { return player; };
  ASSERT_TRUE(player->OpenMedia(engine::video::MediaPathType::AbsolutePathOrURL, *g_dir / "pano.mp4", true));
  ASSERT_TRUE(StepUntil([&] { return player->IsPlaying() && player->GetTexture() != nullptr; }));

  // A blue photo comes first, so a swap that did not happen would show blue, which is neither of
  // the clip's colours.
  rig_.manager->ViewPanoInstantly(MakePano("photo", PanoType::SphericalMonoStandard, {KeepSolid({0, 0, 255})}), true);
  rig_.manager->ViewPano(pano);
  ASSERT_TRUE(StepUntil([&] { return rig_.manager->IsReadyToViewNewPano(); }));
  // The result is not needed: this gives the clip time to deliver a few frames, and the pixels
  // below decide.
  StepUntil([&] { return player->TextureFrameCount() > 3; });
  const Rgb upper = Seen(30, 45), lower = Seen(30, -45);
  // Lossy coding and the conversion from YUV shift the colours a little, hence the tolerance of
  // 24.
  EXPECT_TRUE(Near(upper, {255, 255, 0}, 24)) << ToString(upper);
  EXPECT_TRUE(Near(lower, {255, 0, 0}, 24)) << ToString(lower);
  auto sub = std::dynamic_pointer_cast<Varnok::Pano::SubViewer>(rig_.spherical->primarySubViewer);
  EXPECT_EQ(sub->m_materials[0]->GetTexture("_MainTex"), player->GetTexture());

  // Paused, or not the pano in view: the materials are left alone.
  sub->m_materials[0]->SetTexture("_MainTex", nullptr);
  player->Stop();
  Step(2);
  EXPECT_EQ(sub->m_materials[0]->GetTexture("_MainTex"), nullptr);
  player->Play();
  // Changed before the next step, so there is no frame in which the player plays and the pano is
  // still the one in view.
  Varnok::Pano::ViewerSceneLink::ViewedPanoId = [] { return std::string("other"); };
  Step(2);
  EXPECT_EQ(sub->m_materials[0]->GetTexture("_MainTex"), nullptr);
}

TEST_F(VideoTest, SpotPlayerPreparesOnTheStandbyPlayerAndSwapsOnPlay) {
  auto spotPlayer = rig_.videoSpotPlayer;
  auto first = spotPlayer->ActivePlayer();
  int prepared = 0, ignored = 0;
  spotPlayer->PrepareNewVideoSpot(Spot("spot.mp4"), [&] { ++prepared; });
  // A second request made before the first is ready joins the wait, and both callers are told
  // once.
  spotPlayer->PrepareNewVideoSpot(Spot("spot.mp4"), [&] { ++prepared; });
  EXPECT_EQ(spotPlayer->WaitingCallbacks(), 2u);
  ASSERT_TRUE(StepUntil([&] { return spotPlayer->IsPrepared(); }));
  EXPECT_EQ(prepared, 2);
  // With a spot already prepared a further request is neither queued nor answered; ignored is
  // still 0 at the end.
  spotPlayer->PrepareNewVideoSpot(Spot("spot.mp4"), [&] { ++ignored; });
  EXPECT_EQ(spotPlayer->WaitingCallbacks(), 0u);

  spotPlayer->PlayPreparedVideoSpot();
  EXPECT_FALSE(spotPlayer->IsPrepared());
  // The standby player that held the prepared clip becomes the active one, and its frame stays
  // available after the swap.
  EXPECT_NE(spotPlayer->ActivePlayer(), first);
  EXPECT_TRUE(spotPlayer->ActivePlayer()->IsPlaying());
  EXPECT_NE(spotPlayer->PreparedFrame(), nullptr);
  // Nothing prepared: nothing changes.
  auto active = spotPlayer->ActivePlayer();
  spotPlayer->PlayPreparedVideoSpot();
  EXPECT_EQ(spotPlayer->ActivePlayer(), active);
  // The 1 s clip loops.
  StepUntil([] { return false; }, 40);
  EXPECT_TRUE(active->IsPlaying());
  EXPECT_EQ(ignored, 0);
}

TEST_F(VideoTest, SpotPlayerErrorPreparesNothingAndDisposeForgetsWaitingCallers) {
  auto spotPlayer = rig_.videoSpotPlayer;
  int calls = 0;
  spotPlayer->PrepareNewVideoSpot(Spot("broken.mp4"), [&] { ++calls; });
  // A failed open empties the waiting list without calling anyone, so a caller cannot count on
  // hearing back.
  StepUntil([&] { return spotPlayer->WaitingCallbacks() == 0; });
  EXPECT_EQ(spotPlayer->WaitingCallbacks(), 0u);
  EXPECT_FALSE(spotPlayer->IsPrepared());
  EXPECT_EQ(calls, 0);

  spotPlayer->PrepareNewVideoSpot(Spot("spot.mp4"), [&] { ++calls; });
  spotPlayer->DisposePlayers();
  EXPECT_EQ(spotPlayer->WaitingCallbacks(), 0u);
  // Gives a preparation that was still under way at the time of disposal another second of engine
  // time to report, which it must not do.
  StepUntil([] { return false; }, 20);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(spotPlayer->IsPrepared());
  EXPECT_FALSE(spotPlayer->StandbyPlayer()->HasMedia());
}

TEST_F(VideoTest, PanoWithAVideoSpotPlaysItOnBothOverlaysAfterTheSwap) {
  TestOverlayLink::SelectedStillPanoSize = [] { return std::optional<glm::ivec2>({640, 640}); };
  auto pano = MakePano("withSpot", PanoType::SphericalMonoStandard, {KeepSolid({0, 255, 0})});
  pano->AnimationVideoSpots.push_back(Spot("spot.mp4"));
  rig_.manager->ViewPano(pano);
  auto sub = rig_.spherical->primarySubViewer;
  ASSERT_TRUE(StepUntil([&] { return sub->LeftOverlay()->gameObject()->activeSelf(); }));
  EXPECT_FALSE(sub->LeftOverlay()->FrameAnimation);
  // One video frame holds both eyes, one above the other: the left overlay samples from v = 0.5
  // and the right one from v = 0.
  EXPECT_EQ(sub->LeftOverlay()->Material->mainTextureOffset(), glm::vec2(0, 0.5f));
  EXPECT_EQ(sub->RightOverlay()->Material->mainTextureOffset(), glm::vec2(0, 0));
  // 32 x 16 per eye on a 640 x 640 pano: 18 x 9 degrees around (10, -5).
  EXPECT_NEAR(sub->LeftOverlay()->horizontalMin, 1.0f, 1e-4);
  EXPECT_NEAR(sub->LeftOverlay()->verticalMax, -0.5f, 1e-4);
  const Rgb seen = Seen(10, -5);
  EXPECT_TRUE(Near(seen, {0, 0, 255}, 24)) << ToString(seen);
}

TEST(TestOverlayPatch, SizeFromTheFrameAndThePanoPicture) {
  engine::Engine::Get().Reset();
  TestOverlayLink::SelectedStillPanoSize = [] { return std::optional<glm::ivec2>({4000, 4000}); };
  auto overlay = engine::Object::Create("Overlay")->AddComponent<TestOverlay>();
  overlay->Init(std::make_shared<engine::render::Material>("Unlit/Texture"));
  auto frame = std::make_shared<engine::render::Texture2D>(400, 200, engine::render::TextureFormat::RGB24, false);
  overlay->SetupAnimation({frame}, 30, 10);
  ASSERT_NE(overlay->PatchMesh(), nullptr);
  // 400 * 360 / 4000 = 36 degrees by 200 * 360 / 4000 = 18, with one cell per degree. Vertices are
  // one more than the cells each way, and each cell takes two triangles, six indices.
  EXPECT_EQ(overlay->PatchMesh()->vertices().size(), 37u * 19u);
  EXPECT_EQ(overlay->PatchMesh()->triangles().size(), 36u * 18u * 6u);
  // Half the size on each side of the centre: 30 - 18 and 30 + 18, then -10 - 9 and -10 + 9.
  EXPECT_FLOAT_EQ(overlay->horizontalMin, 12);
  EXPECT_FLOAT_EQ(overlay->horizontalMax, 48);
  EXPECT_FLOAT_EQ(overlay->verticalMin, -19);
  EXPECT_FLOAT_EQ(overlay->verticalMax, -1);
  EXPECT_TRUE(overlay->AnimationLoaded);

  // A one-pixel frame still gets one cell; with no still pano selected the mesh stays.
  auto tiny = std::make_shared<engine::render::Texture2D>(1, 1, engine::render::TextureFormat::RGB24, false);
  overlay->SetupAnimation({tiny}, 0, 0);
  // One pixel is 0.09 degrees, which would round to no cells at all; a single cell has 2 * 2
  // corners.
  EXPECT_EQ(overlay->PatchMesh()->vertices().size(), 4u);
  auto mesh = overlay->PatchMesh();
  TestOverlayLink::SelectedStillPanoSize = [] { return std::nullopt; };
  overlay->SetupAnimation({frame}, 0, 0);
  EXPECT_EQ(overlay->PatchMesh(), mesh);
  TestOverlayLink::SelectedStillPanoSize = nullptr;
  engine::Engine::Get().Reset();
}

TEST(TestOverlayPatch, AHiddenVideoOverlayRetriesUntilTheFirstFrameArrivesThenShows) {
  engine::Engine::Get().Reset();
  TestOverlayLink::SelectedStillPanoSize = [] { return std::optional<glm::ivec2>({640, 640}); };
  std::shared_ptr<engine::render::Texture> frame;  // none yet: the video is late
  int produced = 0;
  // The hooks capture by reference, so assigning frame or raising produced below is what the
  // overlay sees in its next update.
  TestOverlayLink::PreparedFrame = [&] { return frame; };
  TestOverlayLink::ActivePlayerFrameCount = [&] { return produced; };
  auto overlay = engine::Object::Create("Overlay")->AddComponent<TestOverlay>();
  overlay->Init(std::make_shared<engine::render::Material>("Unlit/Texture"));
  // As the driver does: stop (hides), then set the video spot up.
  overlay->StopAnimation();
  overlay->SetupVideoSpot(10, 5, true);
  EXPECT_TRUE(overlay->RetryOnUpdate());
  for (int i = 0; i < 10; ++i) engine::Engine::Get().Step(0.05);
  EXPECT_EQ(overlay->PatchMesh(), nullptr);
  EXPECT_TRUE(overlay->RetryOnUpdate());

  // The first frame, 32 x 201: one eye is 32 x 100 (an odd height rounds down).
  frame = std::make_shared<engine::render::Texture2D>(32, 201, engine::render::TextureFormat::RGB24, false);
  engine::Engine::Get().Step(0.05);
  EXPECT_FALSE(overlay->RetryOnUpdate());
  ASSERT_NE(overlay->PatchMesh(), nullptr);
  EXPECT_EQ(overlay->OverlayPixelHeight, 100);
  EXPECT_EQ(overlay->Material->mainTexture(), frame);
  // The patch is ready at this point, but the overlay stays hidden until the video is known to be
  // running.
  EXPECT_TRUE(overlay->ActivationPending());
  EXPECT_FALSE(overlay->gameObject()->activeSelf());
  // Shown once the video has moved on by more than 5 frames, checked from 0.5 s on.
  for (int i = 0; i < 20 && !overlay->gameObject()->activeSelf(); ++i) {
    // One video frame per step: after ten steps 0.5 s have passed and ten frames have arrived, so
    // both conditions hold well within the 20 steps.
    produced += 1;
    engine::Engine::Get().Step(0.05);
  }
  EXPECT_TRUE(overlay->gameObject()->activeSelf());
  EXPECT_FALSE(overlay->ActivationPending());

  // Stopping while the first frame is still missing ends the retry: nothing comes back.
  frame = nullptr;
  overlay->StopAnimation();
  overlay->SetupVideoSpot(10, 5, false);
  overlay->StopAnimation();
  // Had the retry survived the stop, this frame would complete it. The 30 steps that follow, 1.5 s
  // with 30 new frames, would then be enough to show the overlay.
  frame = std::make_shared<engine::render::Texture2D>(32, 32, engine::render::TextureFormat::RGB24, false);
  auto mesh = overlay->PatchMesh();
  for (int i = 0; i < 30; ++i) produced += 1, engine::Engine::Get().Step(0.05);
  EXPECT_EQ(overlay->PatchMesh(), mesh);
  EXPECT_FALSE(overlay->gameObject()->activeSelf());

  // The hooks outlive the test but refer to its locals, so they are cleared before those go out of
  // scope.
  TestOverlayLink::PreparedFrame = nullptr;
  TestOverlayLink::ActivePlayerFrameCount = nullptr;
  TestOverlayLink::SelectedStillPanoSize = nullptr;
  engine::Engine::Get().Reset();
}

TEST(TestOverlayPatch, FrameCounterGoesOnFromThePreviousAnimation) {
  engine::Engine::Get().Reset();
  auto overlay = engine::Object::Create("Overlay")->AddComponent<TestOverlay>();
  overlay->Init(std::make_shared<engine::render::Material>("Unlit/Texture"));
  std::vector<TestOverlay::TextureRef> ten, four;
  for (int i = 0; i < 10; ++i)
    ten.push_back(std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGB24, false));
  for (int i = 0; i < 4; ++i)
    four.push_back(std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGB24, false));
  overlay->FrameAnimation = true;
  overlay->SetupAnimation(ten, 0, 0);
  overlay->StartAnimation();
  for (int i = 0; i < 9; ++i) engine::Engine::Get().Step(0.04);
  // The counter is not wrapped at the length of the list: it reads 10 with ten frames.
  EXPECT_EQ(overlay->FrameIndex(), 10);
  overlay->UnloadAnimation();
  EXPECT_FALSE(overlay->gameObject()->activeSelf());
  overlay->SetupAnimation(four, 0, 0);
  overlay->StartAnimation();
  engine::Engine::Get().Step(0.04);
  // 10 mod 4 = 2: neither unloading nor the new set-up put the counter back to 0.
  EXPECT_EQ(overlay->Material->mainTexture(), four[2]);
  engine::Engine::Get().Reset();
}

}  // namespace
