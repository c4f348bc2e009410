// The music test harness drawn with Dear ImGui over a headless frame: its playlist and play
// buttons drive the music player, and its label turns from red to green once it plays.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DevTools/BgmPlayerTester.h"
#include "engine/Engine.h"
#include "engine/ThreadPool.h"
#include "engine/audio/Audio.h"
#include "engine/Screen.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "ui/Music/BgmPlayer.h"

using namespace Varnok;

namespace {
constexpr int kW = 512, kH = 288;

class BgmPlayerTesterTest : public ::testing::Test {
 protected:
  std::unique_ptr<engine::render::Renderer> renderer;
  std::shared_ptr<BgmPlayerTester> tester;

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Input::Reset();
    // The frame loop mixes the music; no device plays it.
    engine::audio::AudioOutput::SetDeviceAllowed(false);
    engine::audio::AudioOutput::SetFrameMixing(true);
    engine::render::RendererConfig rc;
    rc.width = kW;
    rc.height = kH;
    renderer = std::make_unique<engine::render::Renderer>(rc);
    engine::render::AttachToEngine(*renderer);
    engine::platform::Frame::Install();
    auto o = engine::Object::Create("BgmTest");
    o->AddComponent<BgmPlayer>();
    tester = o->AddComponent<BgmPlayerTester>();
    tester->BGMs = {Track("a", "tone440.mp3")};
    tester->NdBgms = {Track("b", "tone440.mp3"), Track("c", "tone660.mp3")};
    tester->OtherBgms = {Track("d", "tone660.mp3")};
    Step(2);
  }
  void TearDown() override {
    engine::ThreadPool::Shared().WaitIdle();
    engine::imgui::ImGuiLayer::Reset();
    engine::platform::Frame::Uninstall();
    engine::render::DetachFromEngine();
    renderer.reset();
    engine::Input::Reset();
    engine::Engine::Get().Reset();
    engine::Screen::SetResolution(540, 960, false);
    engine::audio::AudioOutput::Reset();
  }
  static Pano::Bgm Track(const std::string& name, const std::string& file) {
    Pano::Bgm bgm;
    bgm.Id = "id-" + name;
    bgm.Name = name;
    bgm.FilePath = std::string(VIEWER_TEST_SOURCE_DIR) + "/tests/fixtures/music/" + file;
    bgm.LoopCount = -1;
    return bgm;
  }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  // A press and release at a point given from the top left.
  static void Click(float x, float y) {
    const glm::vec2 at(x, kH - y);
    engine::Input::QueuePointerMove(at);
    Step(2);
    engine::Input::QueuePointerDown(at);
    Step();
    engine::Input::QueuePointerUp(at);
    Step(2);
  }
  // Steps frames until the player plays: its clips decode on the thread pool in real time,
  // so the wait is bounded by the clock, not by a number of frames.
  static bool StepUntilPlaying(const std::shared_ptr<BgmPlayer>& player) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!player->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return player->IsPlaying();
  }
  static void ClickPlaylist(int index) {
    const float x = BgmPlayerTester::kMargin + index * (BgmPlayerTester::kButton + BgmPlayerTester::kMargin);
    Click(x + BgmPlayerTester::kButton / 2, BgmPlayerTester::kMargin + BgmPlayerTester::kRow / 2);
  }
  static void ClickPlay() {
    Click(BgmPlayerTester::kMargin + 20, 2 * BgmPlayerTester::kMargin + 1.5f * BgmPlayerTester::kRow);
  }
  // Pixels of the label that are mostly red and mostly green.
  std::pair<int, int> LabelColours() {
    auto frame = renderer->ReadFrame();
    int red = 0, green = 0;
    const int top = static_cast<int>(3 * BgmPlayerTester::kMargin + 2 * BgmPlayerTester::kRow);
    for (int y = top; y < top + 16; ++y)
      for (int x = 10; x < 110; ++x) {
        const uint8_t* p = &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * frame.channels];
        red += p[0] > 150 && p[1] < 80;
        green += p[1] > 150 && p[0] < 80;
      }
    return {red, green};
  }
};

TEST_F(BgmPlayerTesterTest, SetsTheTestScreenAndDrawsOverTheFrame) {
  EXPECT_EQ(engine::Screen::width(), kW);
  EXPECT_EQ(engine::Screen::height(), kH);
  EXPECT_TRUE(engine::Screen::fullScreen);
  EXPECT_GT(engine::imgui::ImGuiLayer::LastVertexCount(), 0);
  auto [red, green] = LabelColours();
  EXPECT_GT(red, 10);  // not playing
  EXPECT_EQ(green, 0);
}

TEST_F(BgmPlayerTesterTest, PlaylistButtonsPrepareAndPlayTurnsTheLabelGreen) {
  auto player = tester->Player();
  ASSERT_TRUE(player);
  ClickPlaylist(1);
  ASSERT_TRUE(player->NextPlaylist());
  EXPECT_EQ(player->NextPlaylist()->size(), 2u);
  ClickPlay();
  ASSERT_TRUE(StepUntilPlaying(player));
  EXPECT_EQ(player->CurrentBgm()->Id, "id-b");
  Step();
  auto [red, green] = LabelColours();
  EXPECT_GT(green, 10);
  EXPECT_EQ(red, 0);

  // The empty list, prepared with no fallback list: nothing is prepared and the playlist
  // stops; play then falls back to the default track.
  ClickPlaylist(3);
  EXPECT_FALSE(player->NextPlaylist());
  EXPECT_FALSE(player->IsPlaying());
  ClickPlay();
  ASSERT_TRUE(StepUntilPlaying(player));
  EXPECT_TRUE(player->PlaysDefaultTrack());
}

}  // namespace
