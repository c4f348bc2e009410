#pragma once
// The sound output: every live AudioSource mixed into stereo float at 48 kHz.
//
// Where the output goes:
// - OpenDevice() plays it through SDL's audio device; its callback mixes on SDL's thread.
// - Without a device (headless runs, tests) the frame loop mixes the frame's unscaled delta
//   worth of samples at the end of each frame, so a run with a fixed delta always produces
//   the same output.
// While a capture runs, everything mixed is also kept, for tests and diagnostics to read.
#include <cstddef>
#include <vector>

namespace engine::audio {

class AudioMixer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  // Opens the default output device; false (and frame-loop mixing stays) when there is none.
  static bool OpenDevice();
  static void CloseDevice();
  static bool DeviceOpen();

  // Mixes `frames` frames of every playing source into out (interleaved, overwritten) and
  // advances them. Called by the device or the frame loop; public for tests.
  static void Mix(float* out, size_t frames);

  static void StartCapture();
  // What was mixed since StartCapture or the last take.
  static std::vector<float> TakeCapture();
  static void StopCapture();

  // Installs the frame-loop mixing (done by the first source made).
  static void EnsureFrameHook();
  // Drops the capture and the fraction of a frame carried between steps (tests).
  static void Reset();
};

// Root mean square of interleaved samples from frame `first` for `count` frames (clamped).
float Rms(const std::vector<float>& samples, size_t first, size_t count);

}  // namespace engine::audio
