#pragma once
// What a source shares with the mixing thread; guarded by MixerLock().
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::audio::detail {

struct SourceState {
  std::shared_ptr<AudioClip> clip;
  size_t position = 0;  // frames
  bool playing = false;
  bool paused = false;
  bool loop = false;
  bool mute = false;
  float volume = 1;
};

std::mutex& MixerLock();
// Every registered source; expired ones are dropped while mixing.
std::vector<std::weak_ptr<SourceState>>& Sources();

}  // namespace engine::audio::detail
