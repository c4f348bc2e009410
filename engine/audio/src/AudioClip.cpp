/*
 * Derives a clip's duration from its interleaved samples: 96000 floats are 48000 stereo frames,
 * which length() reports as 1 second.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioMixer.h"

namespace engine::audio {

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), samples_(std::move(samples)) {}

size_t AudioClip::frames() const { return samples_.size() / AudioMixer::kChannels; }

double AudioClip::length() const { return static_cast<double>(frames()) / AudioMixer::kSampleRate; }

}  // namespace engine::audio
