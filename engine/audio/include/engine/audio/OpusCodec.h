#pragma once
// Opus voice frames: 20 ms of 48 kHz mono PCM (960 samples) a packet.
#include <cstddef>
#include <cstdint>
#include <vector>

struct OpusEncoder;
struct OpusDecoder;

namespace engine::audio {

inline constexpr int kVoiceFrameSamples = 960;

class VoiceEncoder {
 public:
  VoiceEncoder();
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  VoiceEncoder& operator=(const VoiceEncoder&) = delete;
  bool ok() const { return enc_ != nullptr; }
  // One frame of kVoiceFrameSamples samples; empty on failure.
  std::vector<uint8_t> Encode(const int16_t* frame);

 private:
  OpusEncoder* enc_ = nullptr;
};

class VoiceDecoder {
 public:
  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  VoiceDecoder& operator=(const VoiceDecoder&) = delete;
  // The PCM of one packet; empty for a packet that does not decode.
  std::vector<int16_t> Decode(const uint8_t* packet, size_t size);

 private:
  OpusDecoder* dec_ = nullptr;
};

}  // namespace engine::audio
