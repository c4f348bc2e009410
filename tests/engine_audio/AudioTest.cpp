// The audio module: sources mixed with their volume, mute, loop and stop; streams kept in
// step with their producer's clock; clips decoded from files made with the ffmpeg tool; and
// the real output path on SDL's dummy driver, read back through the capture.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/audio/Audio.h"
#include "support/TempDir.h"

using namespace engine::audio;

namespace {

std::shared_ptr<AudioClip> Constant(float value, size_t frames) {
  return AudioClip::FromSamples(std::vector<float>(frames * kChannels, value));
}

std::vector<float> MixFrames(size_t frames) {
  std::vector<float> out(frames * kChannels, -9.0f);
  AudioOutput::Mix(out.data(), frames);
  return out;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mixing by hand: no device pulls at the same time.
    AudioOutput::Reset();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Engine::Get().Reset();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    AudioOutput::Reset();
  }
  std::shared_ptr<AudioSource> Source(std::shared_ptr<AudioClip> clip) {
    auto source = engine::Object::Create("Source")->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
  // Starts a source while no device may open.
  static void PlayUnheard(AudioSource& source) {
    AudioOutput::SetDeviceAllowed(false);
    source.Play();
  }
};

TEST_F(AudioTest, SourcesMixAtTheirVolumeAndMutedOnesStaySilentButAdvance) {
  auto a = Source(Constant(0.25f, 100));
  auto b = Source(Constant(0.5f, 100));
  b->SetVolume(0.5f);
  PlayUnheard(*a);
  PlayUnheard(*b);
  for (float v : MixFrames(10)) EXPECT_FLOAT_EQ(v, 0.5f);

  a->SetMute(true);
  for (float v : MixFrames(10)) EXPECT_FLOAT_EQ(v, 0.25f);
  EXPECT_NEAR(a->time(), 20.0 / kSampleRate, 1e-9);

  b->SetVolume(3.0f);  // clamped
  EXPECT_EQ(b->volume(), 1.0f);
  b->Stop();
  for (float v : MixFrames(10)) EXPECT_EQ(v, 0.0f);
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(AudioTest, AClipEndsOnceOrLoops) {
  std::vector<float> ramp;
  for (int i = 0; i < 4; ++i) ramp.insert(ramp.end(), {0.1f * (i + 1), 0.1f * (i + 1)});
  auto once = Source(AudioClip::FromSamples(ramp));
  PlayUnheard(*once);
  auto out = MixFrames(6);
  EXPECT_FLOAT_EQ(out[6], 0.4f);
  EXPECT_EQ(out[8], 0.0f);
  EXPECT_FALSE(once->isPlaying());

  once->SetLoop(true);
  PlayUnheard(*once);
  out = MixFrames(6);
  EXPECT_FLOAT_EQ(out[8], 0.1f);
  EXPECT_FLOAT_EQ(out[10], 0.2f);
  EXPECT_TRUE(once->isPlaying());

  // Disabled, the source is not heard.
  once->SetEnabled(false);
  for (float v : MixFrames(4)) EXPECT_EQ(v, 0.0f);
}

TEST_F(AudioTest, AStreamDropsLateSoundWaitsWhenEarlyAndRefusesOldSerials) {
  auto stream = AudioStream::Create();
  const size_t second = kSampleRate;
  std::vector<float> block(second * kChannels, 0.5f);
  stream->Push(block.data(), second, 0.0, 0);
  AudioOutput::SetDeviceAllowed(false);
  stream->SetPlaying(true);

  // The producer's clock is already at 0.5 s: the first half is dropped.
  stream->SyncTo(0.5);
  EXPECT_NEAR(stream->NextTime(), 0.5, 0.01);
  // Its clock went back to 0.2 s: the stream is early and waits in silence.
  stream->SyncTo(0.2);
  for (float v : MixFrames(100)) EXPECT_EQ(v, 0.0f);
  stream->SyncTo(0.5);
  for (float v : MixFrames(100)) EXPECT_FLOAT_EQ(v, 0.5f);

  stream->Flush(3);
  EXPECT_EQ(stream->BufferedFrames(), 0u);
  stream->Push(block.data(), 10, 0.0, 2);
  EXPECT_EQ(stream->BufferedFrames(), 0u);
  stream->Push(block.data(), 10, 0.0, 3);
  EXPECT_EQ(stream->BufferedFrames(), 10u);
}

TEST_F(AudioTest, ALimitedStreamDropsItsOldestBlocksAndPlaysTheNewest) {
  auto stream = AudioStream::Create();
  stream->SetMaxBuffered(0.1);  // 4800 frames
  AudioOutput::SetDeviceAllowed(false);
  stream->SetPlaying(true);
  const size_t frames = 960;  // 20 ms blocks, each its own level
  for (int i = 0; i < 10; ++i) {
    std::vector<float> block(frames * kChannels, 0.05f * (i + 1));
    stream->Push(block.data(), frames, i * 0.02, 0);
  }
  EXPECT_EQ(stream->BufferedFrames(), 5 * frames);
  auto out = MixFrames(5 * frames);
  EXPECT_FLOAT_EQ(out.front(), 0.3f);  // the sixth block first
  EXPECT_FLOAT_EQ(out.back(), 0.5f);

  // A block larger than the limit is still heard.
  std::vector<float> big(10000 * kChannels, 0.1f);
  stream->Push(big.data(), 10000, 1.0, 0);
  EXPECT_EQ(stream->BufferedFrames(), 10000u);
}

TEST_F(AudioTest, ClipsDecodeFromFilesAndBrokenFilesGiveNone) {
  testsupport::TempDir dir;
  const std::string wav = dir / "tone.wav";
  const std::string command =
      "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=1000:sample_rate=22050:duration=0.5 '" + wav + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto clip = AudioClip::Load(wav);
  ASSERT_NE(clip, nullptr);
  // Resampled to the mix rate, both channels the same mono tone.
  EXPECT_NEAR(clip->length(), 0.5, 0.01);
  int crossings = 0;
  float peak = 0;
  const auto& s = clip->samples();
  for (size_t i = kChannels; i < s.size(); i += kChannels) {
    crossings += (s[i - kChannels] < 0) != (s[i] < 0);
    peak = std::max(peak, std::abs(s[i]));
    ASSERT_FLOAT_EQ(s[i], s[i + 1]);
  }
  EXPECT_NEAR(crossings, 1000, 20);  // 500 periods in 0.5 s
  EXPECT_GT(peak, 0.1f);

  ASSERT_TRUE(engine::files::WriteAllText(dir / "broken.wav", "no sound here"));
  EXPECT_EQ(AudioClip::Load(dir / "broken.wav"), nullptr);
  EXPECT_EQ(AudioClip::Load(dir / "missing.wav"), nullptr);
}

TEST_F(AudioTest, TheDeviceOnTheDummyDriverPlaysTheMixIntoTheCapture) {
  auto source = Source(Constant(0.3f, kSampleRate));
  source->SetLoop(true);
  AudioOutput::SetDeviceAllowed(true);
  AudioOutput::StartCapture();
  source->Play();
  ASSERT_TRUE(AudioOutput::IsOpen());
  EXPECT_EQ(AudioOutput::DriverName(), "dummy");
  std::vector<float> heard;
  for (int i = 0; i < 200 && heard.size() < 4096; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto more = AudioOutput::TakeCaptured();
    heard.insert(heard.end(), more.begin(), more.end());
  }
  ASSERT_GE(heard.size(), 4096u);
  for (size_t i = 0; i < 4096; ++i) ASSERT_FLOAT_EQ(heard[i], 0.3f) << i;
}

}  // namespace
