/*
 * Turns mono 16-bit voice frames into Opus packets and back, one codec state per object. A codec
 * that could not be created stays null, and each call on it, like any codec error, yields an empty
 * vector.
 */
#include "engine/audio/OpusCodec.h"

#include <opus/opus.h>

#include "engine/audio/Audio.h"

namespace engine::audio {

VoiceEncoder::VoiceEncoder() {
  int err = 0;
  enc_ = opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &err);
  if (err != OPUS_OK) enc_ = nullptr;
}
VoiceEncoder::~VoiceEncoder() {
  if (enc_) opus_encoder_destroy(enc_);
}
// `frame` must hold kVoiceFrameSamples samples; no length is passed to check it.
std::vector<uint8_t> VoiceEncoder::Encode(const int16_t* frame) {
  if (!enc_) return {};
  std::vector<uint8_t> out(1276);
  int n = opus_encode(enc_, frame, kVoiceFrameSamples, out.data(), static_cast<opus_int32>(out.size()));
  if (n < 0) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

VoiceDecoder::VoiceDecoder() {
  int err = 0;
  dec_ = opus_decoder_create(kSampleRate, 1, &err);
  if (err != OPUS_OK) dec_ = nullptr;
}
VoiceDecoder::~VoiceDecoder() {
  if (dec_) opus_decoder_destroy(dec_);
}
std::vector<int16_t> VoiceDecoder::Decode(const uint8_t* packet, size_t size) {
  // opus_decode takes a null packet as a lost one and would invent sound for it.
  if (!dec_ || !packet || size == 0 || size > 1276) return {};
  std::vector<int16_t> pcm(5760);  // 120 ms, the longest packet
  int n = opus_decode(dec_, packet, static_cast<opus_int32>(size), pcm.data(), static_cast<int>(pcm.size()), 0);
  if (n < 0) return {};
  // The count is per channel, which in mono is the whole length.
  pcm.resize(static_cast<size_t>(n));
  return pcm;
}

}  // namespace engine::audio
