/*
 * Pulls microphone samples on demand, resamples them and writes them round a ring buffer. Position
 * does this work, so the buffer changes only when it is called, and GetData reads what earlier
 * calls stored. The resampling state carries over between calls, which keeps the sound continuous
 * across blocks.
 */
#include "engine/audio/MicrophoneClip.h"

#include <algorithm>

namespace engine::audio {

std::shared_ptr<MicrophoneClip> MicrophoneClip::Create(Source source, int lengthSeconds, int frequency) {
  if (lengthSeconds <= 0 || frequency <= 0 || source.sourceRate <= 0 || !source.read) return nullptr;
  auto clip = std::shared_ptr<MicrophoneClip>(new MicrophoneClip);
  clip->source_ = std::move(source);
  clip->frequency_ = frequency;
  clip->buffer_.assign(static_cast<size_t>(lengthSeconds) * static_cast<size_t>(frequency), 0.0f);
  clip->recording_ = true;
  return clip;
}

void MicrophoneClip::Write(float sample) {
  buffer_[static_cast<size_t>(position_)] = sample;
  position_ = (position_ + 1) % samples();
}

int MicrophoneClip::Position(double now) {
  if (!recording_) return position_;
  const std::vector<int16_t> in = source_.read(now);
  // Linear interpolation from the source rate: one output sample every `step` inputs.
  const double step = static_cast<double>(source_.sourceRate) / frequency_;
  size_t start = 0;
  // Skips input that would be overwritten within this same call. Going from 48000 to 16000 Hz with
  // a one-second buffer, step is 3 and the newest 48002 inputs are kept.
  if (in.size() > static_cast<size_t>(step * samples()) + 2) start = in.size() - static_cast<size_t>(step * samples()) - 2;
  for (size_t i = start; i < in.size(); ++i) {
    const float s = static_cast<float>(in[i]) / 32768.0f;
    if (!havePrevious_) {
      previous_ = s;
      havePrevious_ = true;
      Write(s);
      phase_ = step;
      continue;
    }
    // Output samples falling between the previous input (at 0) and this one (at 1).
    while (phase_ <= 1.0) {
      Write(previous_ + static_cast<float>(phase_) * (s - previous_));
      phase_ += step;
    }
    // This input becomes the 0 of the next pair. With step 3 the phase goes 3, 2, 1 and every
    // third input writes a sample; with step 0.5 each input writes two.
    phase_ -= 1.0;
    previous_ = s;
  }
  return position_;
}

void MicrophoneClip::End() {
  if (!recording_) return;
  // Cleared before stop is called, so a second End does nothing.
  recording_ = false;
  if (source_.stop) source_.stop();
}

std::vector<float> MicrophoneClip::GetData(int offset, int count) const {
  std::vector<float> out(static_cast<size_t>(std::max(count, 0)));
  if (buffer_.empty()) return out;
  const int n = samples();
  // The second modulo handles negative offsets: with n = 100, -30 becomes 70.
  int at = ((offset % n) + n) % n;
  for (auto& v : out) {
    v = buffer_[static_cast<size_t>(at)];
    at = (at + 1) % n;
  }
  return out;
}

}  // namespace engine::audio
