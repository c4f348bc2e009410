#pragma once
// A looping recording: what a microphone captures, written round a buffer of a fixed length
// at a chosen rate (mono), with the write position a reader follows, as a phone's
// microphone clip works. The microphone gives 16-bit samples at its own rate on the
// caller's clock; they are taken (and resampled) whenever the position is asked for, so
// the buffer is as full as the clock says. Reading more than the buffer's length at once
// keeps only the newest samples. End() stops the microphone; the buffer stays readable.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine::audio {

class MicrophoneClip {
 public:
  // What the recording reads: samples captured up to `now`, at sourceRate Hz.
  struct Source {
    std::function<std::vector<int16_t>(double now)> read;
    std::function<void()> stop;
    int sourceRate = 48000;
  };

  // None when the length or rate is not positive.
  static std::shared_ptr<MicrophoneClip> Create(Source source, int lengthSeconds, int frequency);

  int samples() const { return static_cast<int>(buffer_.size()); }
  int channels() const { return 1; }
  int frequency() const { return frequency_; }
  double length() const { return static_cast<double>(buffer_.size()) / frequency_; }

  // Takes what was captured up to `now`; the next sample to be written.
  int Position(double now);
  bool IsRecording() const { return recording_; }
  void End();
  // `count` samples from `offset` on, wrapping round the buffer, as floats in [-1, 1].
  std::vector<float> GetData(int offset, int count) const;

 private:
  MicrophoneClip() = default;
  void Write(float sample);
  Source source_;
  std::vector<float> buffer_;
  int frequency_ = 0;
  int position_ = 0;
  bool recording_ = false;
  // Resampling state: where the next output sample lies between the last two inputs.
  double phase_ = 0;
  float previous_ = 0;
  bool havePrevious_ = false;
};

}  // namespace engine::audio
