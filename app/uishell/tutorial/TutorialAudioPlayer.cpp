/*
 * Keeps a downloaded clip and a few flags that join three sources of events: the download
 * callbacks, the toggle button and the frame update. ToggleTutorial records the wish to play, and
 * the clip's arrival fulfils it if the wish still stands. Play and Stop are a pair around the
 * music level, and Update detects the natural end by polling the source.
 */
#include "uishell/tutorial/TutorialAudioPlayer.h"

#include "engine/audio/Audio.h"
#include "foundation/singletons/Coroutiner.h"
#include "ui/Music/BgmPlayer.h"
#include "uishell/tutorial/AudioDownloader.h"
#include "ui/widgets/Toast.h"

namespace Varnok {

namespace {
// The event is emptied before the handlers run, so one that subscribes again during the call is
// kept for the next raise instead of being wiped.
void RaiseOneShot(engine::Delegate<void()>& event) {
  auto snapshot = event;
  event = nullptr;
  snapshot();
}
}  // namespace

double TutorialAudioPlayer::Time() const { return m_audio ? m_audio->time() : 0.0; }

void TutorialAudioPlayer::Awake() {
  if (!m_audio) m_audio = gameObject()->GetComponent<engine::audio::AudioSource>();
  if (!m_audio) m_audio = gameObject()->AddComponent<engine::audio::AudioSource>();
}

void TutorialAudioPlayer::Start() {
  auto self = std::weak_ptr<TutorialAudioPlayer>(std::static_pointer_cast<TutorialAudioPlayer>(shared_from_this()));
  // Someone else changed the music level: it is theirs now, not to be put back later.
  m_volumeWatch = BgmPlayer::E_VolumeMultiplierChanged.Add([self] {
    if (auto s = self.lock(); engine::IsAlive(s)) s->m_shouldRestoreVolume = false;
  });
  DownloadTutorialAudio();
}

void TutorialAudioPlayer::OnDestroy() {
  BgmPlayer::E_VolumeMultiplierChanged.Remove(m_volumeWatch);
  if (m_isPlaying) Stop();
}

void TutorialAudioPlayer::DownloadTutorialAudio() {
  if (m_isLoadingAudio) return;
  m_isLoadingAudio = true;
  ++m_downloadTries;
  auto self = std::weak_ptr<TutorialAudioPlayer>(std::static_pointer_cast<TutorialAudioPlayer>(shared_from_this()));
  AudioDownloader::DownloadAudio(AudioDownloader::AudioRequest(
      m_tutorialUrl,
      [self](AudioDownloader::Clip clip) {
        auto s = self.lock();
        if (!engine::IsAlive(s)) return;
        s->m_tutorialAudioClip = clip;
        s->m_isLoadingAudio = false;
        if (s->m_shouldPlayOnLoad) s->Play(clip);
      },
      [self] {
        if (auto s = self.lock(); engine::IsAlive(s)) s->DownloadFailed();
      },
      kDownloadTimeout));
}

void TutorialAudioPlayer::DownloadFailed() {
  m_isLoadingAudio = false;
  if (m_downloadTries >= kMaxDownloadTries) {
    m_downloadTries = 0;
    // Only someone waiting for the narration needs to hear that it is not coming.
    if (m_shouldPlayOnLoad) GlobalToastPoster::Post(kGaveUpToast, 0);
    return;
  }
  float delay = kFirstRetryDelay;
  // Doubles once per earlier failure: 5 s after the first try, 10 s after the second, 20 s after
  // the third; the fourth failure has already returned above.
  for (int i = 1; i < m_downloadTries; ++i) delay *= 2;
  auto self = std::weak_ptr<TutorialAudioPlayer>(std::static_pointer_cast<TutorialAudioPlayer>(shared_from_this()));
  Coroutiner::InvokeDelayed(delay, [self] {
    if (auto s = self.lock(); engine::IsAlive(s)) s->DownloadTutorialAudio();
  });
}

void TutorialAudioPlayer::Play(std::shared_ptr<engine::audio::AudioClip> clip) {
  m_bgmPlayerVolume = BgmPlayer::VolumeMultiplier();
  BgmPlayer::SetVolumeMultiplier(kMusicLevelWhilePlaying);
  // Set after the call, whose own change event clears it.
  m_shouldRestoreVolume = true;
  m_isPlaying = true;
  if (m_audio) {
    m_audio->SetClip(std::move(clip));
    m_audio->Play();
  }
  E_Playing();
  RaiseOneShot(E_Playing_OneShot);
}

void TutorialAudioPlayer::Update() {
  // m_isPlaying still set while the source is silent means the clip ran out. Stop clears the flag,
  // so the finish events do not repeat on the next frame; a direct call of Stop raises none.
  if (m_isPlaying && (!m_audio || !m_audio->isPlaying())) {
    Stop();
    E_Finished();
    RaiseOneShot(E_Finished_OneShot);
  }
}

void TutorialAudioPlayer::Stop() {
  if (m_audio) m_audio->Stop();
  // The flag is cleared below, so a repeated Stop leaves the music level alone.
  if (m_shouldRestoreVolume) BgmPlayer::SetVolumeMultiplier(m_bgmPlayerVolume);
  m_isPlaying = false;
  m_shouldRestoreVolume = false;
}

void TutorialAudioPlayer::ToggleTutorial() {
  if (!m_isPlaying && !m_isLoadingAudio && !m_tutorialAudioClip) {
    // An earlier round gave up: try again, playing on arrival.
    m_shouldPlayOnLoad = true;
    DownloadTutorialAudio();
    return;
  }
  // While the clip is loading this only flips the wish, so a second press cancels playing on
  // arrival.
  m_shouldPlayOnLoad = !m_shouldPlayOnLoad;
  if (m_isPlaying)
    Stop();
  else if (!m_isLoadingAudio)
    Play(m_tutorialAudioClip);
}

}  // namespace Varnok
