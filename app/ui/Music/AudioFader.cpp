/*
 * Moves the volume of an audio source in routines that take one step per frame. Both public calls
 * stop the running fade before starting their own, so two fades never compete for the volume.
 * Awake must have found the source; without one the routines end at once and no fade-out handler
 * runs.
 */
#include "ui/Music/AudioFader.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"

namespace Varnok {

void AudioFader::Awake() { m_audio = GetComponent<engine::audio::AudioSource>(); }

void AudioFader::StopFades() {
  StopCoroutine(m_fadeOut);
  StopCoroutine(m_fadeIn);
  m_fadeOut.reset();
  m_fadeIn.reset();
}

void AudioFader::FadeIn(float maxVolume, float duration) {
  StopFades();
  m_fadeIn = StartCoroutine(FadeInRoutine(maxVolume, duration));
}

void AudioFader::FadeOut() {
  StopFades();
  m_fadeOut = StartCoroutine(FadeOutRoutine());
}

void AudioFader::RaiseFadedOut() {
  // The list is emptied before the calls, so a handler may register another one-shot, which then
  // waits for the next fade-out.
  auto handlers = std::exchange(m_fadedOutOneShot, {});
  for (auto& h : handlers)
    if (h) h();
}

engine::Routine AudioFader::FadeInRoutine(float maxVolume, float duration) {
  if (!m_audio) co_return;
  if (duration <= 0) {
    m_audio->SetVolume(maxVolume);
    co_return;
  }
  const double start = engine::Time::time();
  const float from = m_audio->volume();
  maxVolume = std::clamp(maxVolume, 0.0f, 1.0f);
  float ratio = 0;
  while (ratio < 1) {
    ratio = std::clamp(static_cast<float>((engine::Time::time() - start) / duration), 0.0f, 1.0f);
    m_audio->SetVolume(from + ratio * (maxVolume - from));
    co_await engine::NextFrame{};
  }
}

engine::Routine AudioFader::FadeOutRoutine() {
  if (!m_audio) co_return;
  const double start = engine::Time::time();
  const float from = m_audio->volume();
  while (true) {
    if (m_audio->volume() <= 0) {
      RaiseFadedOut();
      co_return;
    }
    const float left = m_fadeOutTime > 0 ? 1.0f - static_cast<float>((engine::Time::time() - start) / m_fadeOutTime) : 0.0f;
    // From 0.8 with a fade time of 1 second, the volume is 0.6 after 0.25 seconds. Once it reaches
    // 0, the pass on the next frame raises the handlers.
    m_audio->SetVolume(from * std::clamp(left, 0.0f, 1.0f));
    co_await engine::NextFrame{};
  }
}

}  // namespace Varnok
