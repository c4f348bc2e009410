#pragma once
// Plays the tutorial's narration and lowers the music meanwhile.
//
// At its first frame it downloads the narration from m_tutorialUrl (20 s time-out). A
// failed download is tried again after a back-off (5 s, then twice as long each time) at
// most kMaxDownloadTries times in all; after the last failure a toast says so when the
// tutorial button is waiting for it, and the button starts a fresh round. Play saves the music's level multiplier, sets it
// to 0.02 and restores it at Stop, unless someone else changed the multiplier meanwhile.
// When the source stops by itself, Stop runs and E_Finished and E_Finished_OneShot are
// raised (the one-shot events are cleared when raised). Main thread only.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace engine::audio {
class AudioClip;
class AudioSource;
}  // namespace engine::audio

namespace Varnok {

class TutorialAudioPlayer : public engine::Component {
 public:
  static constexpr float kMusicLevelWhilePlaying = 0.02f;
  static constexpr float kDownloadTimeout = 20;  // seconds
  static constexpr float kFirstRetryDelay = 5;   // seconds
  static constexpr int kMaxDownloadTries = 4;
  static constexpr const char* kGaveUpToast = "Failed to load tutorial";

  // Scene settings: the source that plays (on this object when unset) and the address.
  std::shared_ptr<engine::audio::AudioSource> m_audio;
  std::string m_tutorialUrl;

  engine::Delegate<void()> E_Playing, E_Playing_OneShot, E_Finished, E_Finished_OneShot;

  // Playback position of the source, seconds.
  double Time() const;
  bool IsPlaying() const { return m_isPlaying; }
  bool IsLoadingAudio() const { return m_isLoadingAudio; }
  bool ShouldPlayOnLoad() const { return m_shouldPlayOnLoad; }
  const std::shared_ptr<engine::audio::AudioClip>& DownloadedClip() const { return m_tutorialAudioClip; }
  int DownloadTries() const { return m_downloadTries; }

  void Play(std::shared_ptr<engine::audio::AudioClip> clip);
  void Stop();
  void ToggleTutorial();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void DownloadTutorialAudio();
  void DownloadFailed();

  bool m_isPlaying = false;
  bool m_shouldPlayOnLoad = false;
  bool m_isLoadingAudio = false;
  bool m_shouldRestoreVolume = false;
  float m_bgmPlayerVolume = 1;
  int m_downloadTries = 0;
  std::shared_ptr<engine::audio::AudioClip> m_tutorialAudioClip;
  engine::CallbackKey m_volumeWatch;
};

}  // namespace Varnok
