#pragma once
// The sound the voice assistant handles: a clip of float samples (interleaved, [-1, 1]) with
// its channel count and rate, the chunks taken from the looping recording, their joining
// and the WAV file sent for transcription.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Varnok {

struct AudioClipData {
  std::string name;
  std::vector<float> samples;
  int channels = 1;
  int frequency = 44100;

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  float length() const { return frequency > 0 ? static_cast<float>(frames()) / static_cast<float>(frequency) : 0; }
};

// One captured chunk.
struct AudioData {
  std::shared_ptr<AudioClipData> clip;
  float maxLevel = 0;
  bool isSilent = false;
};

// The chunks one after another, as "Combined" with the first chunk's channel count at
// 44100 Hz; none for no chunks.
std::shared_ptr<AudioClipData> CombineAudioClips(const std::vector<std::shared_ptr<AudioClipData>>& clips);

// A RIFF WAVE file of 16-bit PCM (samples times 32767, clamped) with the clip's channels
// and rate.
std::vector<uint8_t> EncodeWav(const AudioClipData& clip);

}  // namespace Varnok
