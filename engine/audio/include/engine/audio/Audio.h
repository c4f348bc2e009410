#pragma once
// Sound: audio sources mixed into one output on SDL2 audio.
//
// Contract:
// - One mix format: 48 kHz, two channels, 32-bit float, interleaved (kSampleRate, kChannels).
// - AudioClip: decoded samples in the mix format. Load() decodes a local file with FFmpeg
//   (any audio FFmpeg reads, resampled; the path is only ever a file, never a URL; at most
//   ten minutes are kept); null, logged, when it cannot or nothing decodes. LoadAsync() does
//   the same on the shared thread pool and hands the clip over on the main thread, so a
//   frame never waits on a decode.
// - AudioSource (component): plays its clip at volume (0..1, clamped), silent while muted
//   (the clip still advances), once or looping; Play() starts from the beginning, Stop()
//   stops and rewinds, Pause()/UnPause() hold and resume the position (isPlaying is false
//   while paused). A disabled or destroyed source is not heard.
// - AudioStream: a voice fed by a producer thread (a video player's sound track) with timed
//   blocks; SyncTo keeps it in step with the producer's clock (drops what is late, waits
//   while it is early). Flush(serial) empties it and refuses older blocks. With a buffer
//   limit (a live voice) Push drops the oldest blocks beyond it, so delay cannot grow.
// - AudioOutput: the device. Opened on the first sound played (or Open()); SDL's configured
//   driver first, its "dummy" driver when no device can be opened (headless, CI), so the
//   same output path runs everywhere. StartCapture() records the mixed output for tests.
//   With frame mixing on and no device open, the frame loop mixes each frame's unscaled
//   delta worth of samples (into the capture), so a run with a fixed delta always yields
//   the same output.
// - Sources are set from the main thread; mixing runs on SDL's audio thread under one lock.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine::audio {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;

class AudioClip {
 public:
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  static void LoadAsync(const std::string& path, std::function<void(std::shared_ptr<AudioClip>)> done);
  // From interleaved samples in the mix format.
  static std::shared_ptr<AudioClip> FromSamples(std::vector<float> interleaved, std::string name = "");

  const std::string& name() const { return name_; }
  // Main thread; the mixing thread reads only the samples.
  void SetName(std::string name) { name_ = std::move(name); }
  size_t frames() const { return samples_.size() / kChannels; }
  double length() const { return static_cast<double>(frames()) / kSampleRate; }
  const std::vector<float>& samples() const { return samples_; }

 private:
  std::string name_;
  std::vector<float> samples_;
};

namespace detail {
struct Voice;
}

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  void SetClip(std::shared_ptr<AudioClip> clip);
  std::shared_ptr<AudioClip> clip() const { return clip_; }
  float volume() const;
  void SetVolume(float volume);
  bool mute() const;
  void SetMute(bool mute);
  bool loop() const;
  void SetLoop(bool loop);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip.
  double time() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<AudioClip> clip_;
  std::shared_ptr<detail::Voice> voice_;
};

class AudioStream {
 public:
  static std::shared_ptr<AudioStream> Create();
  ~AudioStream();

  // Producer thread: a block of interleaved frames starting at media time `time`.
  void Push(const float* interleaved, size_t frames, double time, int serial);
  // Main thread.
  void Flush(int serial);
  void SetPlaying(bool playing);
  void SetVolume(float volume);
  void SetMute(bool mute);
  void SyncTo(double mediaTime);
  // At most this many seconds wait; 0 (the default) keeps everything.
  void SetMaxBuffered(double seconds);
  // Media time of the next frame to be heard (negative when nothing is queued).
  double NextTime() const;
  size_t BufferedFrames() const;

 private:
  AudioStream() = default;
  std::shared_ptr<detail::Voice> voice_;
};

class AudioOutput {
 public:
  // Opens the device (idempotent). False when SDL audio cannot run at all.
  static bool Open();
  static void Close();
  // While not allowed no device opens and nothing pulls the mix (mixing by hand in tests).
  static void SetDeviceAllowed(bool allowed);
  static bool IsOpen();
  // The driver SDL runs ("pulseaudio", "alsa", "dummy", ...), or empty.
  static std::string DriverName();
  // Mixes `frames` frames of every voice into out (tests and the device callback).
  static void Mix(float* out, size_t frames);
  // Records what the device plays (at most a minute) until taken.
  static void StartCapture();
  static std::vector<float> TakeCaptured();
  static void StopCapture();
  // While on and no device is open, the frame loop mixes (headless tests).
  static void SetFrameMixing(bool on);
  // Closes the device, allows it again, ends frame mixing and forgets the capture (tests).
  static void Reset();
};

// Root mean square of interleaved samples from frame `first` for `count` frames (clamped).
float Rms(const std::vector<float>& samples, size_t first, size_t count);

}  // namespace engine::audio
