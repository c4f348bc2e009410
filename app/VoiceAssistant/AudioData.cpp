/*
 * Appends captured chunks into one clip and turns a clip into the bytes of a WAV file, with the
 * numbers written low byte first through Put16 and Put32 so the result does not depend on the
 * host's byte order.
 */
#include "VoiceAssistant/AudioData.h"

#include <algorithm>
#include <cmath>

namespace Varnok {

// Null entries are skipped, but a null first clip gives null because the channel count comes from
// it; samples are copied without conversion.
std::shared_ptr<AudioClipData> CombineAudioClips(const std::vector<std::shared_ptr<AudioClipData>>& clips) {
  if (clips.empty() || !clips.front()) return nullptr;
  auto combined = std::make_shared<AudioClipData>();
  combined->name = "Combined";
  combined->channels = clips.front()->channels;
  combined->frequency = 44100;
  size_t total = 0;
  for (const auto& c : clips)
    if (c) total += c->samples.size();
  combined->samples.reserve(total);
  for (const auto& c : clips)
    if (c) combined->samples.insert(combined->samples.end(), c->samples.begin(), c->samples.end());
  return combined;
}

namespace {
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> EncodeWav(const AudioClipData& clip) {
  const uint16_t channels = static_cast<uint16_t>(std::max(clip.channels, 1));
  const uint32_t rate = static_cast<uint32_t>(clip.frequency);
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: two mono samples give 4 data bytes, a
  // size of 40 and a 48-byte file.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float s : clip.samples) {
    // Scaling by 32767 keeps both ends inside int16_t: 1 gives 32767, -1 gives -32767 and 0.5
    // rounds to 16384.
    const float scaled = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(scaled))));
  }
  return out;
}

}  // namespace Varnok
