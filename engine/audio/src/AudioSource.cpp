/*
 * Gives the main thread control over a playback state that the mixer reads and advances. The
 * constructor puts the state in the mixer's list; after that the methods change or read its fields
 * under the mixer's lock, and the next mix picks up the result. Playing and paused are separate
 * flags: a paused source keeps both set, which is how its position survives until UnPause.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "MixerState.h"
#include "engine/audio/AudioMixer.h"

namespace engine::audio {

// Adds no fields; it lets the public header name a private type without including the mixer's
// internal header.
struct AudioSource::State : detail::SourceState {};

AudioSource::AudioSource() : state_(std::make_shared<State>()) {
  AudioMixer::EnsureFrameHook();
  std::lock_guard lock(detail::MixerLock());
  detail::Sources().push_back(state_);
}

AudioSource::~AudioSource() {
  std::lock_guard lock(detail::MixerLock());
  // The mixer can still reach the state between this unlock and the release of state_, and skips
  // it because playing is cleared.
  state_->playing = false;
}

void AudioSource::OnDestroy() {
  std::lock_guard lock(detail::MixerLock());
  state_->playing = false;
  state_->paused = false;
}

std::shared_ptr<AudioClip> AudioSource::clip() const {
  std::lock_guard lock(detail::MixerLock());
  return state_->clip;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  std::lock_guard lock(detail::MixerLock());
  // Setting the same clip again leaves the playback undisturbed.
  if (state_->clip == clip) return;
  state_->clip = std::move(clip);
  state_->playing = state_->paused = false;
  state_->position = 0;
}

float AudioSource::volume() const {
  std::lock_guard lock(detail::MixerLock());
  return state_->volume;
}

void AudioSource::SetVolume(float volume) {
  std::lock_guard lock(detail::MixerLock());
  state_->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioSource::mute() const {
  std::lock_guard lock(detail::MixerLock());
  return state_->mute;
}

void AudioSource::SetMute(bool mute) {
  std::lock_guard lock(detail::MixerLock());
  state_->mute = mute;
}

bool AudioSource::loop() const {
  std::lock_guard lock(detail::MixerLock());
  return state_->loop;
}

void AudioSource::SetLoop(bool loop) {
  std::lock_guard lock(detail::MixerLock());
  state_->loop = loop;
}

double AudioSource::time() const {
  std::lock_guard lock(detail::MixerLock());
  // The position moves by whole mixed blocks, so the time advances in steps. A position of 72000
  // frames reads as 1.5 seconds.
  return static_cast<double>(state_->position) / AudioMixer::kSampleRate;
}

void AudioSource::Play() {
  std::lock_guard lock(detail::MixerLock());
  state_->position = 0;
  state_->paused = false;
  // With no clip, an empty clip or alive() false, the source is left stopped at position 0.
  state_->playing = state_->clip && state_->clip->frames() > 0 && alive();
}

void AudioSource::Stop() {
  std::lock_guard lock(detail::MixerLock());
  state_->playing = state_->paused = false;
  state_->position = 0;
}

void AudioSource::Pause() {
  std::lock_guard lock(detail::MixerLock());
  // Ignored on a stopped source, so the paused flag is not left behind to hold back a later start.
  if (state_->playing) state_->paused = true;
}

void AudioSource::UnPause() {
  std::lock_guard lock(detail::MixerLock());
  state_->paused = false;
}

bool AudioSource::isPlaying() const {
  std::lock_guard lock(detail::MixerLock());
  return state_->playing && !state_->paused;
}

bool AudioSource::isPaused() const {
  std::lock_guard lock(detail::MixerLock());
  return state_->playing && state_->paused;
}

}  // namespace engine::audio
