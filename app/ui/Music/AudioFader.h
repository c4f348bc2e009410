#pragma once
// Volume fades on the audio source of its object. A new fade replaces the running one.
// Fade-in: from the present volume to maxVolume (clamped to 0..1) over duration seconds,
// at once when duration <= 0. Fade-out: to 0 over m_fadeOutTime seconds, then the one-shot
// E_FadedOut_OneShot is raised (and emptied); raised at once when the volume is already 0.
// Engine time (scaled). Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::audio {
class AudioSource;
}

namespace Varnok {

class AudioFader : public engine::Component {
 public:
  float m_fadeOutTime = 1;

  void FadeIn(float maxVolume, float duration);
  void FadeOut();
  // One-shot: each handler runs once, at the next end of a fade-out.
  void AddFadedOutOneShot(std::function<void()> handler) { m_fadedOutOneShot.push_back(std::move(handler)); }
  size_t FadedOutOneShotCount() const { return m_fadedOutOneShot.size(); }

  void Awake() override;

 private:
  void StopFades();
  engine::Routine FadeInRoutine(float maxVolume, float duration);
  engine::Routine FadeOutRoutine();
  void RaiseFadedOut();
  std::shared_ptr<engine::audio::AudioSource> m_audio;
  std::vector<std::function<void()>> m_fadedOutOneShot;
  engine::Coroutine m_fadeOut, m_fadeIn;
};

}  // namespace Varnok
