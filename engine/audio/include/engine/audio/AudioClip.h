#pragma once
// Decoded sound: interleaved float samples at the mixer's rate and channel count
// (AudioMixer::kSampleRate, kChannels). Immutable once made, so the mixing thread reads it
// without locks; shared by the sources that play it.
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::vector<float>& samples() const { return samples_; }
  // Frames (one sample per channel).
  size_t frames() const;
  double length() const;  // seconds

 private:
  std::string name_;
  std::vector<float> samples_;
};

}  // namespace engine::audio
