// The FFmpeg video player on short clips made with the ffmpeg tool: events, playback on the
// engine's clock, looping, seeking, errors and the frame pixels reaching the texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "SceneTestSupport.h"
#include "support/TempDir.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/audio/Audio.h"
#include "engine/video/VideoPlayer.h"

using namespace scenetest;
using engine::video::MediaPathType;
using engine::video::VideoErrorCode;
using engine::video::VideoEvent;
using engine::video::VideoPlayer;

namespace {

// 10 frames per second, 32 x 16: one second with a yellow upper and a red lower half, then
// one second with a white upper and a blue lower half.
constexpr const char* kTwoColours =
    "-f lavfi -i color=c=red:s=32x16:r=10:d=1,drawbox=x=0:y=0:w=32:h=8:color=yellow:t=fill "
    "-f lavfi -i color=c=blue:s=32x16:r=10:d=1,drawbox=x=0:y=0:w=32:h=8:color=white:t=fill "
    "-filter_complex [0:v][1:v]concat=n=2:v=1:a=0 -c:v libx264 -pix_fmt yuv420p -g 5";
// Half a second of picture, 5 frames, with a 440 Hz tone of the same length; -shortest ends the
// file with the shorter stream.
constexpr const char* kWithSound =
    "-f lavfi -i color=c=gray:s=16x16:r=10:d=0.5 -f lavfi -i sine=frequency=440:duration=0.5 "
    "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest";

// Lives from SetUpTestSuite to TearDownTestSuite, so the clips are made once and shared by the
// tests.
testsupport::TempDir* g_dir = nullptr;

// Runs ffmpeg through the shell and reports success when it exits with 0 and the file is there.
// The / joins before the +, so the quotes enclose the whole path. -nostdin keeps the tool from
// waiting for input and -y lets it overwrite.
bool MakeClip(const std::string& args, const std::string& file) {
  const std::string command = "ffmpeg -nostdin -v error -y " + args + " '" + *g_dir / file + "'";
  return std::system(command.c_str()) == 0 && engine::files::FileExists(*g_dir / file);
}

class VideoPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL reads this variable when its audio starts, so it is set before a test opens media. The
    // sound test checks that the dummy driver was really chosen.
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card here
    g_dir = new testsupport::TempDir();
    engine::files::CreateDirectories(*g_dir / "assets/videos");
    // The chain stops at the first failure and leaves made_ false, which SetUp turns into a
    // failure. The colours clip is made twice, inside and outside the assets folder, for the path
    // tests; broken.mp4 is plain text under a video's name.
    made_ = MakeClip(kTwoColours, "colours.mp4") && MakeClip(kWithSound, "sound.mp4") &&
            MakeClip(kTwoColours, "assets/videos/colours.mp4") &&
            engine::files::WriteAllText(*g_dir / "broken.mp4", "this is no video");
  }
  static void TearDownTestSuite() {
    delete g_dir;
    g_dir = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(made_) << "the ffmpeg tool could not make the test clips";
    engine::Engine::Get().Reset();
    engine::render::RendererConfig config;
    config.width = 32;
    config.height = 16;
    // The frame has the clip's own size, 32 x 16, so Shown() can name picture rows directly.
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    player_ = engine::Object::Create("Player")->AddComponent<VideoPlayer>();
    // Events and codes are pushed together, so codes_[i] belongs to events_[i] while this listener
    // is the one recording.
    player_->Events.Add([this](VideoPlayer&, VideoEvent e, VideoErrorCode code) {
      events_.push_back(e);
      codes_.push_back(code);
    });
  }
  void TearDown() override {
    // The engine's objects and the player's last reference go first, while the renderer still
    // exists, then a frame ends before the renderer is destroyed.
    engine::Engine::Get().Reset();
    player_.reset();
    renderer_->EndFrame();
    renderer_.reset();
  }

  // Steps engine frames of dt until pred holds; the decoder runs on its own thread, so each
  // frame also waits a little for it. False after maxFrames.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames = 200, double dt = 0.05) {
    // The condition is tested before the first step, so one that already holds costs no engine
    // time. The defaults allow 200 steps of 0.05 s, 10 seconds on the engine's clock.
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      engine::Engine::Get().Step(dt);
      renderer_->EndFrame();
      // Once the condition holds there is no further polling, so the caller sees the state as that
      // step left it.
      if (!pred()) Settle();
    }
    // The last Settle() may have brought the awaited event, so the condition gets one more look.
    return pred();
  }
  // Advances engine time by seconds, in frames of 0.05 s, letting the decoder keep up.
  void Advance(double seconds) {
    // Adding 0.05 repeatedly gathers rounding error; the small margin keeps Advance(0.5) at ten
    // steps instead of a possible eleventh. A length that is no multiple of 0.05 is rounded up to
    // a whole frame.
    for (double t = 0; t < seconds - 1e-9; t += 0.05) {
      engine::Engine::Get().Step(0.05);
      renderer_->EndFrame();
      Settle();
    }
  }
  // Polls without advancing time until the frame due now is shown: no new frame for 20 ms
  // (the decoder thread lags on a loaded machine).
  void Settle() {
    // Ten unchanged polls in a row, 2 ms apart, end the wait, and a new frame starts the count
    // again. The limit of 500 polls, about a second, bounds the wait if frames keep coming.
    int still = 0;
    for (int i = 0; i < 500 && still < 10; ++i) {
      const int before = player_->TextureFrameCount();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      player_->Poll();
      still = player_->TextureFrameCount() == before ? still + 1 : 0;
    }
  }

  bool Saw(VideoEvent e) const { return std::count(events_.begin(), events_.end(), e) > 0; }
  int Count(VideoEvent e) const { return static_cast<int>(std::count(events_.begin(), events_.end(), e)); }

  // The texture drawn over the frame: colours of the upper and the lower half.
  std::pair<Rgb, Rgb> Shown() {
    auto texture = player_->GetTexture();
    if (!texture) return {};
    renderer_->Blit(*texture);
    const auto frame = renderer_->ReadFrame();
    // Rows 3 and 12 lie well inside the halves 0-7 and 8-15, away from the border where video
    // compression mixes the colours.
    return {PixelAt(frame, 16, 3), PixelAt(frame, 16, 12)};
  }

  // Leaves out the autoplay argument that the sound test passes as true, so the clip opens paused.
  bool OpenColours() { return player_->OpenMedia(MediaPathType::AbsolutePathOrURL, *g_dir / "colours.mp4"); }

  static inline bool made_ = false;
  std::unique_ptr<engine::render::Renderer> renderer_;
  std::shared_ptr<VideoPlayer> player_;
  std::vector<VideoEvent> events_;
  std::vector<VideoErrorCode> codes_;
};

constexpr Rgb kYellow{255, 255, 0}, kRed{255, 0, 0}, kWhite{255, 255, 255}, kBlue{0, 0, 255};
constexpr int kTolerance = 24;  // YUV 4:2:0 round trip

TEST_F(VideoPlayerTest, OpensWithoutPlayingAndPutsTheFirstFrameInTheTexture) {
  // Both modes are set before a texture exists; the player has to remember them and apply them to
  // the one it makes later.
  player_->SetTextureFilterMode(engine::render::FilterMode::Point);
  player_->SetTextureWrapMode(engine::render::TextureWrapMode::Repeat);
  ASSERT_TRUE(OpenColours());
  // A true result from OpenMedia means that loading began. The picture arrives in later steps, so
  // there is no texture yet.
  EXPECT_EQ(player_->GetTexture(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FirstFrameReady); }));
  EXPECT_EQ(events_, (std::vector<VideoEvent>{VideoEvent::ReadyToPlay, VideoEvent::FirstFrameReady}));
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(player_->Width(), 32);
  EXPECT_EQ(player_->Height(), 16);
  EXPECT_NEAR(player_->DurationSeconds(), 2.0, 0.05);
  EXPECT_NEAR(player_->FrameRate(), 10.0, 1e-6);
  EXPECT_FALSE(player_->HasAudio());

  auto texture = player_->GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 32);
  EXPECT_EQ(texture->GetFilterMode(), engine::render::FilterMode::Point);
  EXPECT_EQ(texture->GetWrapMode(), engine::render::TextureWrapMode::Repeat);
  auto [upper, lower] = Shown();
  EXPECT_TRUE(Near(upper, kYellow, kTolerance)) << ToString(upper);
  EXPECT_TRUE(Near(lower, kRed, kTolerance)) << ToString(lower);

  // Paused: time passes, the picture stays.
  Advance(1.5);
  // At 10 frames per second a running clip would be near frame 15 by now.
  EXPECT_EQ(player_->CurrentFrame(), 0);
  EXPECT_EQ(player_->TextureFrameCount(), 1);
}

TEST_F(VideoPlayerTest, PlaysOnTheEngineClockAndFinishesOnce) {
  ASSERT_TRUE(OpenColours());
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FirstFrameReady); }));
  player_->Play();
  EXPECT_TRUE(player_->IsPlaying());
  Advance(0.5);
  EXPECT_TRUE(Saw(VideoEvent::Started));
  // Half a second at 10 frames per second is frame 5; the margin of 1 allows for the decoder
  // thread's lag.
  EXPECT_NEAR(player_->CurrentFrame(), 5, 1);
  EXPECT_TRUE(Near(Shown().second, kRed, kTolerance));

  // In total 1.25 s have passed, so frame 12 is due. The second picture starts at frame 10, hence
  // white over blue.
  Advance(0.75);
  EXPECT_NEAR(player_->CurrentFrame(), 12, 1);
  EXPECT_GT(player_->TextureFrameCount(), 8);
  auto [upper, lower] = Shown();
  EXPECT_TRUE(Near(upper, kWhite, kTolerance)) << ToString(upper);
  EXPECT_TRUE(Near(lower, kBlue, kTolerance)) << ToString(lower);
  EXPECT_FALSE(Saw(VideoEvent::FinishedPlaying));

  // This takes the clock to 2.25 s, past the 2 s clip, and the picture stays on the last of 20
  // frames, number 19. The further half second below shows that the end is not reported again.
  Advance(1.0);
  EXPECT_EQ(Count(VideoEvent::FinishedPlaying), 1);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_TRUE(player_->IsFinished());
  EXPECT_EQ(player_->CurrentFrame(), 19);
  Advance(0.5);
  EXPECT_EQ(Count(VideoEvent::FinishedPlaying), 1);

  // Rewinding without pausing after the end plays the clip again from its start.
  player_->Rewind(false);
  EXPECT_TRUE(player_->IsPlaying());
  Advance(0.3);
  EXPECT_LE(player_->CurrentFrame(), 4);
  EXPECT_TRUE(Near(Shown().second, kRed, kTolerance));
}

TEST_F(VideoPlayerTest, LoopingStartsAgainWithoutFinishing) {
  ASSERT_TRUE(OpenColours());
  player_->SetLooping(true);
  player_->Play();  // before ready: starts once ready
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::Started); }));
  // The clip wraps at 2.0 s, so 2.5 s lands near frame 5 of the second round. A limit below 10
  // also proves that the red half is showing again.
  Advance(2.5);
  EXPECT_FALSE(Saw(VideoEvent::FinishedPlaying));
  EXPECT_TRUE(player_->IsPlaying());
  EXPECT_LT(player_->CurrentFrame(), 9);
  EXPECT_TRUE(Near(Shown().second, kRed, kTolerance));
}

TEST_F(VideoPlayerTest, StopPausesAndSeeksShowTheFrameAsked) {
  ASSERT_TRUE(OpenColours());
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FirstFrameReady); }));
  player_->Play();
  Advance(0.5);
  player_->Stop();
  // The exact frame depends on the decoder's lag, so the test compares with what was showing at
  // the stop rather than with 5.
  const int paused = player_->CurrentFrame();
  Advance(1.0);
  EXPECT_EQ(player_->CurrentFrame(), paused);
  EXPECT_FALSE(player_->IsPlaying());

  // The player is paused, so the seek itself must fetch the new picture. Were it playing, the 0.1
  // s would carry it past frame 15.
  player_->SeekToFrame(15);
  Advance(0.1);
  EXPECT_EQ(player_->CurrentFrame(), 15);
  EXPECT_TRUE(Near(Shown().second, kBlue, kTolerance));
  player_->Rewind(true);
  Advance(0.1);
  EXPECT_EQ(player_->CurrentFrame(), 0);
  EXPECT_FALSE(player_->IsPlaying());
}

TEST_F(VideoPlayerTest, RefusedPathsAndBrokenFiles) {
  EXPECT_FALSE(player_->OpenMedia(MediaPathType::AbsolutePathOrURL, ""));
  EXPECT_FALSE(player_->OpenMedia(MediaPathType::AbsolutePathOrURL, *g_dir / "missing.mp4"));
  // Both relative paths below would reach an existing clip if simply joined to this folder, so
  // they are refused for their form, one for climbing out and one for its leading slash, not for a
  // missing file.
  engine::platform::SetAssetsPath(*g_dir / "assets");
  EXPECT_FALSE(player_->OpenMedia(MediaPathType::RelativeToAssetsFolder, "../colours.mp4"));
  EXPECT_FALSE(player_->OpenMedia(MediaPathType::RelativeToAssetsFolder, "/videos/colours.mp4"));
  EXPECT_FALSE(player_->HasMedia());

  // The file exists, so opening succeeds at first; that its content cannot be read comes out
  // later, as an Error event.
  ASSERT_TRUE(player_->OpenMedia(MediaPathType::AbsolutePathOrURL, *g_dir / "broken.mp4"));
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::Error); }));
  EXPECT_EQ(events_, std::vector<VideoEvent>{VideoEvent::Error});
  EXPECT_EQ(codes_, std::vector<VideoErrorCode>{VideoErrorCode::LoadFailed});
  // After a failed load, Play() neither starts the player nor raises another event.
  player_->Play();
  Advance(0.2);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(events_.size(), 1u);

  // Inside the assets folder the same clip opens.
  events_.clear();
  ASSERT_TRUE(player_->OpenMedia(MediaPathType::RelativeToAssetsFolder, "videos/colours.mp4"));
  EXPECT_EQ(player_->MediaPath(), *g_dir / "assets/videos/colours.mp4");
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FirstFrameReady); }));
}

TEST_F(VideoPlayerTest, AudioTrackVolumeAndMuteAreReported) {
  ASSERT_TRUE(player_->OpenMedia(MediaPathType::AbsolutePathOrURL, *g_dir / "sound.mp4"));
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::ReadyToPlay); }));
  EXPECT_TRUE(player_->HasAudio());
  // Volume is clamped to the range 0 to 1, so 2 becomes 1 and -1 becomes 0.
  player_->SetVolume(2.0f);
  EXPECT_EQ(player_->GetVolume(), 1.0f);
  player_->SetVolume(-1.0f);
  EXPECT_EQ(player_->GetVolume(), 0.0f);
  player_->MuteAudio(true);
  EXPECT_TRUE(player_->IsMuted());
}

// Plays sound.mp4 to its end in real time and returns what the audio output played.
std::vector<float> PlayAndListen(engine::render::Renderer& renderer, const std::function<bool()>& finished) {
  // Capture starts before the first step so that the beginning of the sound is not missed.
  // Sleeping 20 ms for each 0.02 s step keeps the engine's clock near real time, the pace at which
  // the audio output plays. The loop gives up after 400 steps, about 8 seconds.
  engine::audio::AudioOutput::StartCapture();
  std::vector<float> heard;
  for (int i = 0; i < 400 && !finished(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine::Engine::Get().Step(0.02);
    renderer.EndFrame();
    auto more = engine::audio::AudioOutput::TakeCaptured();
    heard.insert(heard.end(), more.begin(), more.end());
  }
  // Sound already queued may still be playing when the finish is reported, so it gets 100 ms more
  // before the last samples are taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto rest = engine::audio::AudioOutput::TakeCaptured();
  heard.insert(heard.end(), rest.begin(), rest.end());
  engine::audio::AudioOutput::StopCapture();
  return heard;
}

TEST_F(VideoPlayerTest, TheSoundTrackIsHeardWhilePlayingAndSilentWhenMuted) {
  engine::audio::AudioOutput::Reset();
  ASSERT_TRUE(player_->OpenMedia(MediaPathType::AbsolutePathOrURL, *g_dir / "sound.mp4", true));
  auto heard = PlayAndListen(*renderer_, [&] { return Saw(VideoEvent::FinishedPlaying); });
  ASSERT_TRUE(Saw(VideoEvent::FinishedPlaying));
  EXPECT_EQ(engine::audio::AudioOutput::DriverName(), "dummy");
  // The 440 Hz tone: loud samples, crossing zero 880 times a second where it sounds (the
  // output holds silence where the sound waited for the picture).
  const size_t step = engine::audio::kChannels;
  size_t loud = 0, sounding = 0, crossings = 0;
  // Samples of the channels are interleaved, so stepping by the channel count follows the first
  // channel alone. Testing i + step against the size keeps the pair in bounds and also handles an
  // empty capture.
  for (size_t i = 0; i + step < heard.size(); i += step) {
    loud += std::abs(heard[i]) > 0.05f;
    // Pairs touching exact silence are left out of both counts, otherwise the padding would lower
    // the measured frequency.
    if (heard[i] == 0.0f || heard[i + step] == 0.0f) continue;
    ++sounding;
    crossings += (heard[i] < 0) != (heard[i + step] < 0);
  }
  // Must be an ASSERT: a silent capture has to end the test before the division by seconds below.
  ASSERT_GT(loud, 2000u) << "nothing heard";
  const double seconds = static_cast<double>(sounding) / engine::audio::kSampleRate;
  EXPECT_GT(seconds, 0.1);
  EXPECT_LT(seconds, 0.8);
  // A sine crosses zero twice a cycle, so 440 Hz gives 880 crossings; the margin accepts 760 to
  // 1000.
  EXPECT_NEAR(crossings / seconds, 880, 120);

  // Muted the same track is played as silence.
  player_->CloseMedia();
  // Muted before opening, because the clip starts by itself and must be silent from its first
  // sample.
  player_->MuteAudio(true);
  // Without this the FinishedPlaying event of the first run would end the second listening at
  // once.
  events_.clear();
  ASSERT_TRUE(player_->OpenMedia(MediaPathType::AbsolutePathOrURL, *g_dir / "sound.mp4", true));
  auto muted = PlayAndListen(*renderer_, [&] { return Saw(VideoEvent::FinishedPlaying); });
  ASSERT_TRUE(Saw(VideoEvent::FinishedPlaying));
  // Shows that the output kept running while muted, and guards the dereferences below, which need
  // a non-empty range. Largest and smallest both being 0 means that every sample is 0.
  ASSERT_FALSE(muted.empty());
  EXPECT_EQ(*std::max_element(muted.begin(), muted.end()), 0.0f);
  EXPECT_EQ(*std::min_element(muted.begin(), muted.end()), 0.0f);
  engine::audio::AudioOutput::Reset();
}

TEST_F(VideoPlayerTest, ListenersCanBeRemovedAndClosingDropsMediaAndTexture) {
  ASSERT_TRUE(OpenColours());
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FirstFrameReady); }));
  auto texture = player_->GetTexture();
  ASSERT_NE(texture, nullptr);

  player_->RemoveAllListeners();
  player_->Play();
  Advance(2.5);
  EXPECT_TRUE(player_->IsFinished());
  // The two are ReadyToPlay and FirstFrameReady, recorded before the removal; Started and
  // FinishedPlaying are missing.
  EXPECT_EQ(events_.size(), 2u) << "no events reach removed listeners";

  player_->CloseMedia();
  EXPECT_FALSE(player_->HasMedia());
  EXPECT_EQ(player_->GetTexture(), nullptr);
  renderer_->EndFrame();
  // The test's own reference keeps the object valid after the player dropped it, so it can still
  // be asked whether its texture lives.
  EXPECT_FALSE(texture->IsAlive());

  // A listener that closes the player while it reports ready ends that poll.
  player_->Events.Add([](VideoPlayer& p, VideoEvent e, VideoErrorCode) {
    if (e == VideoEvent::ReadyToPlay) p.CloseMedia();
  });
  player_->Events.Add([this](VideoPlayer&, VideoEvent e, VideoErrorCode) { events_.push_back(e); });
  events_.clear();
  ASSERT_TRUE(OpenColours());
  ASSERT_TRUE(StepUntil([&] { return !player_->HasMedia(); }));
  Advance(0.2);
  EXPECT_EQ(events_, std::vector<VideoEvent>{VideoEvent::ReadyToPlay});

  // Destroying the component closes its media.
  player_->Events.Clear();
  ASSERT_TRUE(OpenColours());
  // player_ still holds the component, so it can be queried after its object is destroyed.
  engine::DestroyImmediate(player_->gameObject());
  EXPECT_FALSE(player_->HasMedia());
}

}  // namespace
