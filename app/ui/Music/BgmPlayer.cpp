/*
 * Chooses, loads and plays background music through an audio source, a fader and a playlist loader
 * on the same object. PrepareForBgmsPlaylist only records what should come next and fades out the
 * old music; Play then loads it, replays the current list or falls back to the default track.
 * Update notices when a track has ended and steps to the next. Mute, volume multiplier and
 * play-time data are static, so they can be set with no player present and outlast a single
 * player.
 */
#include "ui/Music/BgmPlayer.h"

#include <filesystem>
#include <utility>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "foundation/Settings/SettingsManager.h"
#include "ui/UiLinks.h"
#include "ui/Music/AudioFader.h"
#include "ui/Music/BgmLoader.h"
#include "ui/menus/BurgerMenuCBD.h"

namespace Varnok {

void BgmPlayer::InitializeInstance() {
  auto object = gameObject();
  m_audio = object->GetComponent<engine::audio::AudioSource>();
  if (!m_audio) m_audio = object->AddComponent<engine::audio::AudioSource>();
  m_fader = object->GetComponent<AudioFader>();
  if (!m_fader) m_fader = object->AddComponent<AudioFader>();
  m_loader = object->GetComponent<BgmPlaylistLoader>();
  if (!m_loader) m_loader = object->AddComponent<BgmPlaylistLoader>();
  auto weak = std::weak_ptr<BgmPlayer>(std::static_pointer_cast<BgmPlayer>(shared_from_this()));
  m_loader->E_LoadingSucceeded = [weak](const std::vector<Bgm>& list) {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->HandlePlaylistLoaded(list);
  };
  m_loader->E_LoadingFailed = [weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->HandlePlaylistLoadFailure();
  };
  // The default clip starts decoding right away; if PlayFallback was called before it arrives, the
  // callback starts it.
  if (auto path = engine::Resources::ResolvePath(DEFAULT_CLIP_PATH)) {
    engine::audio::AudioClip::LoadAsync(*path, [weak](std::shared_ptr<engine::audio::AudioClip> clip) {
      auto self = weak.lock();
      if (!engine::IsAlive(self) || !clip) return;
      self->m_defaultClip = std::move(clip);
      if (self->m_fallbackWanted) self->PlayFallback();
    });
  }
}

void BgmPlayer::Start() {
  BurgerMenuCBD::ConditionMet("sound", true);
  BurgerMenuCBD::RegisterAction("sound", [] { ToggleMute(); });
  // Applies the stored setting to the new audio source and the menu icon; this also passes through
  // the reporting in SetMute.
  SetMute(SettingsManager::CurrentUserSettings()->BgmMuted());
}

void BgmPlayer::Update() {
  // A running playlist whose source is neither playing nor paused has reached the end of a track.
  // The default track loops and has no current playlist, so it is never stepped here.
  if (m_isPlaylistRunning && m_currentBgmPlaylist && !IsPaused && m_audio && !m_audio->isPlaying() &&
      !m_audio->isPaused())
    PlayNextBgm();
}

// The current playlist counts as playable without a look at the disk, as its clips are already
// held. Otherwise one usable track is enough, and only Local tracks are checked for an existing
// file.
bool BgmPlayer::Playable(const std::vector<Bgm>* list, const std::optional<std::vector<Bgm>>& current) {
  if (!list || list->empty()) return false;
  if (current && Bgm::BaseComparer.Equals(*list, *current)) return true;
  for (auto& track : *list) {
    std::error_code ec;
    if (track.FileSource != Pano::FileSource::Local || std::filesystem::exists(track.FilePath, ec)) return true;
  }
  return false;
}

bool BgmPlayer::IsPlaying() const { return m_isPlaylistRunning && m_audio && m_audio->isPlaying(); }

bool BgmPlayer::PlaysDefaultTrack() const { return m_audio && m_defaultClip && m_audio->clip() == m_defaultClip; }

void BgmPlayer::PrepareForBgmsPlaylist(const std::vector<Bgm>& bgmPlaylist, const std::vector<Bgm>* fallbackBgmList) {
  if (Playable(&bgmPlaylist, m_currentBgmPlaylist))
    m_nextBgmPlaylist = bgmPlaylist;
  else if (Playable(fallbackBgmList, m_currentBgmPlaylist))
    m_nextBgmPlaylist = *fallbackBgmList;
  else
    m_nextBgmPlaylist.reset();

  bool stop;
  if (m_nextBgmPlaylist && !m_nextBgmPlaylist->empty())
    stop = !m_currentBgmPlaylist || !Bgm::BaseComparer.Equals(*m_nextBgmPlaylist, *m_currentBgmPlaylist);
  else
    stop = !PlaysDefaultTrack() && !m_fallbackWanted;
  if (!stop) return;

  // Keeps Update from starting another track once the old one ends, and lets the next Play
  // through, which returns early while a playlist runs.
  m_isPlaylistRunning = false;
  m_fallbackWanted = false;
  // An early start looks at the requested list even when the fallback list was chosen, and begins
  // when the fade-out ends instead of waiting for the pano to be in view.
  if (!bgmPlaylist.empty() && bgmPlaylist.front().PlayEarly && !IsPaused) {
    auto weak = std::weak_ptr<BgmPlayer>(std::static_pointer_cast<BgmPlayer>(shared_from_this()));
    m_fader->AddFadedOutOneShot([weak] {
      if (auto self = weak.lock(); engine::IsAlive(self)) self->Play();
    });
  }
  m_fader->FadeOut();
}

void BgmPlayer::Play() {
  if (m_isPlaylistLoading) {
    m_playWanted = true;
    return;
  }
  if (m_isPlaylistRunning) return;
  if (!m_nextBgmPlaylist || m_nextBgmPlaylist->empty()) {
    PlayFallback();
    return;
  }
  // The clips of the current list are still in memory, so it restarts from its first track without
  // a load.
  if (m_currentBgmPlaylist && Bgm::BaseComparer.Equals(*m_currentBgmPlaylist, *m_nextBgmPlaylist)) {
    PlayBgmPlaylist(*m_currentBgmPlaylist);
    return;
  }
  // Set before Load because the loader may answer within that call, and the handlers clear this
  // flag.
  m_isPlaylistLoading = true;
  m_playWanted = false;
  m_loadingBgmPlaylist = m_nextBgmPlaylist;
  m_loader->Load(*m_nextBgmPlaylist);
}

bool BgmPlayer::FollowNewerRequest() {
  // If A is loading and B is prepared meanwhile, A's result is not played; B starts here only if
  // Play was called during the load. When nothing changed, the loading flag stays set for the
  // caller to clear.
  const bool changed = !m_nextBgmPlaylist || !m_loadingBgmPlaylist ||
                       !Bgm::BaseComparer.Equals(*m_nextBgmPlaylist, *m_loadingBgmPlaylist);
  m_loadingBgmPlaylist.reset();
  if (!changed) return false;
  // Must precede Play, which would otherwise only note the wish and return.
  m_isPlaylistLoading = false;
  // The newer pano's music starts when it is in view, or now when it already is.
  if (std::exchange(m_playWanted, false)) Play();
  return true;
}

void BgmPlayer::HandlePlaylistLoaded(const std::vector<Bgm>& list) {
  if (FollowNewerRequest()) return;
  m_playWanted = false;
  PlayBgmPlaylist(list);
}

void BgmPlayer::PlayFallback() {
  if (!m_defaultClip) {
    // Still decoding: it starts when it arrives (a missing asset never does).
    m_fallbackWanted = engine::Resources::ResolvePath(DEFAULT_CLIP_PATH).has_value();
    return;
  }
  m_fallbackWanted = false;
  if (PlaysDefaultTrack() && m_audio->isPlaying()) return;
  // Without a current playlist, TargetVolume uses the multiplier alone, even though m_currentBgm
  // may still hold an earlier track.
  m_currentBgmPlaylist.reset();
  m_audio->SetLoop(true);
  m_isPlaylistRunning = true;
  m_audio->Stop();
  m_audio->SetClip(m_defaultClip);
  m_audio->SetVolume(0);
  if (!IsPaused) {
    m_audio->Play();
    m_fader->FadeIn(TargetVolume(), 3);
  }
}

void BgmPlayer::HandlePlaylistLoadFailure() {
  if (FollowNewerRequest()) return;
  m_playWanted = false;
  m_isPlaylistLoading = false;
  m_nextBgmPlaylist.reset();
  PlayFallback();
}

void BgmPlayer::PlayBgmPlaylist(const std::vector<Bgm>& list) {
  // list may be m_currentBgmPlaylist itself, so do not reset that member before this assignment.
  m_currentBgmPlaylist = list;
  m_nextBgmPlaylist.reset();
  m_isPlaylistRunning = true;
  m_isPlaylistLoading = false;
  m_fallbackWanted = false;
  m_bgmIndex = 0;
  m_loopCount = 0;
  m_audio->SetLoop(false);
  PlayNextBgm();
}

void BgmPlayer::PlayNextBgm() {
  if (!m_currentBgmPlaylist || m_currentBgmPlaylist->empty()) return;
  auto& list = *m_currentBgmPlaylist;
  // Past the last track's final play: the playlist has run out.
  if (m_bgmIndex >= list.size()) {
    m_isPlaylistRunning = false;
    return;
  }
  const Bgm& track = list[m_bgmIndex];
  m_currentBgm = track;
  // m_loopCount counts the plays that will be repeated. With LoopCount 2 it goes from 0 to 1 to 2
  // over two plays; the third play moves the index on and sets it back to 0. With LoopCount 0 the
  // index moves on at the first play, and with -1 it never does.
  if (track.LoopCount == -1 || m_loopCount < track.LoopCount) {
    ++m_loopCount;
  } else {
    // Its repeats are spent: this is its last play, the next step takes the next track.
    ++m_bgmIndex;
    m_loopCount = 0;
  }
  PlayCurrent();
}

void BgmPlayer::PlayCurrent() {
  m_audio->Stop();
  m_audio->SetClip(m_currentBgm->Clip);
  if (!IsPaused) m_audio->Play();
  if (m_audio->isPlaying()) m_fader->FadeIn(TargetVolume(), m_currentBgm->FadeDuration);
  // Each start of a track, repeats included, restarts the play time and allows one new mute event.
  _wasAudioClipMuted = false;
  _playStartTime = engine::Time::time();
}

float BgmPlayer::TargetVolume() const {
  if (m_currentBgmPlaylist && m_currentBgm) return m_currentBgm->Volume * s_volumeMultiplier;
  return s_volumeMultiplier;
}

void BgmPlayer::Pause() {
  // The playing state has to be read before the source is paused. The source pauses at once while
  // the fade goes on lowering its volume.
  if (m_audio->isPlaying()) m_fader->FadeOut();
  m_audio->Pause();
  IsPaused = true;
}

void BgmPlayer::Unpause() {
  if (!m_audio->isPlaying() && !MutedForVoip) {
    m_audio->SetVolume(0);
    m_fader->FadeIn(TargetVolume(), 3);
  }
  m_audio->UnPause();
  IsPaused = false;
  // Nothing was there to resume, so prepared music gets its chance; Play returns by itself if a
  // playlist is loading or marked as running.
  if (!m_audio->isPlaying()) Play();
}

// Also returns true when the playlist is already running, in which case it is not restarted.
bool BgmPlayer::TryPlayPreviousPlaylist() {
  if (!m_currentBgmPlaylist || m_currentBgmPlaylist->empty()) return false;
  if (!m_isPlaylistRunning) PlayBgmPlaylist(*m_currentBgmPlaylist);
  return true;
}

std::string BgmPlayer::TrackIdForAnalytics() const {
  if (!m_currentBgm) return "default";
  if (!m_currentBgm->Id.empty()) return m_currentBgm->Id;
  if (!m_currentBgm->Name.empty()) return m_currentBgm->Name;
  return "null";
}

void BgmPlayer::SetMute(bool mute) {
  SettingsManager::CurrentUserSettings()->SetBgmMuted(mute);
  s_isMuted = mute;
  std::shared_ptr<BgmPlayer> player = HasInstance() ? _instance : nullptr;
  if (player && player->m_audio) player->m_audio->SetMute(mute);
  E_MuteChanged(mute);

  const std::string trackId = player ? player->TrackIdForAnalytics() : "default";
  // The named event goes out once per track start: mute, unmute and mute again during one play
  // logs a single event, while the mute record below is sent on every call.
  if (mute && !_wasAudioClipMuted) {
    _wasAudioClipMuted = true;
    if (UiLinks::LogNamedEvent)
      UiLinks::LogNamedEvent("MutedBgmAudio", {{"AudioID", trackId},
                                               {"TimePlaying", static_cast<float>(engine::Time::time() - _playStartTime)}});
  }
  if (UiLinks::SendMusicMuteRecord) UiLinks::SendMusicMuteRecord(mute, trackId);

  if (auto menu = BurgerMenuCBD::Instance()) {
    menu->SetButtonIconState("sound", !mute);
    menu->RefreshMusicToggle();
  }
}

void BgmPlayer::SetVolumeMultiplier(float value) {
  s_volumeMultiplier = value;
  std::shared_ptr<BgmPlayer> player = HasInstance() ? _instance : nullptr;
  // While muted there is no fade: the source takes the value at once and stays muted.
  if (s_isMuted) {
    if (player && player->m_audio) {
      player->m_audio->SetVolume(value);
      player->m_audio->SetMute(true);
    }
    return;
  }
  if (player && player->m_fader) player->m_fader->FadeIn(player->TargetVolume(), 1);
  E_VolumeMultiplierChanged();
}

void BgmPlayer::Reset() {
  s_isMuted = false;
  s_volumeMultiplier = 1;
  _playStartTime = 0;
  _wasAudioClipMuted = false;
  // Assigning empty delegates drops every subscriber, so listeners must subscribe again after a
  // reset.
  E_VolumeMultiplierChanged = {};
  E_MuteChanged = {};
  _instance.reset();
}

}  // namespace Varnok
