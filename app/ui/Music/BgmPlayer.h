#pragma once
// The background music of the viewer scene: plays the playlist of the pano in view, else
// the gallery's, else the built-in default track ("Music/defaultBgm", looping).
//
// Driven by the content manager: PrepareForBgmsPlaylist as a pano starts loading (fades
// the music out when the playlist changes; an unchanged playlist plays on), Play once the
// pano is in view, Pause and Unpause around video panos with their own sound. Clips are
// decoded on a worker thread, so Play returns at once and the playlist starts when it has
// loaded; Play is ignored while a playlist loads or runs.
//
// Each track plays LoopCount + 1 times (-1: for ever), then the next one; the music stops
// after the last track. Mute (stored in the user settings) and the volume multiplier
// (lowered by the tutorial and voice chat) are process-wide. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "foundation/singletons/SingletonBasis.h"
#include "records/content_model/Bgm.h"

namespace engine::audio {
class AudioClip;
class AudioSource;
}  // namespace engine::audio

namespace Varnok {

class AudioFader;
class BgmPlaylistLoader;
using Pano::Bgm;

class BgmPlayer : public MonoSingleton<BgmPlayer> {
 public:
  static constexpr const char* DEFAULT_CLIP_PATH = "Music/defaultBgm";

  static inline engine::Delegate<void()> E_VolumeMultiplierChanged;
  static inline engine::Delegate<void(bool)> E_MuteChanged;
  static bool IsMuted() { return s_isMuted; }
  static float VolumeMultiplier() { return s_volumeMultiplier; }
  static void SetMute(bool mute);
  static void ToggleMute() { SetMute(!s_isMuted); }
  static void SetVolumeMultiplier(float value);

  bool IsPaused = false;
  bool MutedForVoip = false;

  void PrepareForBgmsPlaylist(const std::vector<Bgm>& bgmPlaylist, const std::vector<Bgm>* fallbackBgmList);
  void Play();
  void Pause();
  void Unpause();
  bool TryPlayPreviousPlaylist();

  // What the player holds (tests, diagnostics).
  const std::optional<std::vector<Bgm>>& CurrentPlaylist() const { return m_currentBgmPlaylist; }
  const std::optional<std::vector<Bgm>>& NextPlaylist() const { return m_nextBgmPlaylist; }
  const std::optional<Bgm>& CurrentBgm() const { return m_currentBgm; }
  bool IsPlaylistRunning() const { return m_isPlaylistRunning; }
  // A playlist or the default track sounds (not paused).
  bool IsPlaying() const;
  bool IsPlaylistLoading() const { return m_isPlaylistLoading; }
  bool PlaysDefaultTrack() const;
  bool DefaultClipReady() const { return m_defaultClip != nullptr; }
  const std::shared_ptr<engine::audio::AudioSource>& Audio() const { return m_audio; }
  const std::shared_ptr<AudioFader>& Fader() const { return m_fader; }

  void Start() override;
  void Update() override;

  static void Reset();

 protected:
  void InitializeInstance() override;

 private:
  static bool Playable(const std::vector<Bgm>* list, const std::optional<std::vector<Bgm>>& current);
  void PlayFallback();
  void HandlePlaylistLoadFailure();
  void HandlePlaylistLoaded(const std::vector<Bgm>& list);
  // A playlist load has ended while another pano's music was asked for: that one plays.
  bool FollowNewerRequest();
  void PlayBgmPlaylist(const std::vector<Bgm>& list);
  void PlayNextBgm();
  void PlayCurrent();
  // The level the music fades to: the track's volume times the multiplier (the default
  // track has no volume of its own).
  float TargetVolume() const;
  void ApplyMute();
  std::string TrackIdForAnalytics() const;

  static inline bool s_isMuted = false;
  static inline float s_volumeMultiplier = 1;
  static inline double _playStartTime = 0;
  static inline bool _wasAudioClipMuted = false;

  std::shared_ptr<engine::audio::AudioSource> m_audio;
  std::shared_ptr<AudioFader> m_fader;
  std::shared_ptr<BgmPlaylistLoader> m_loader;
  size_t m_bgmIndex = 0;
  int m_loopCount = 0;
  std::optional<Bgm> m_currentBgm;
  std::optional<std::vector<Bgm>> m_currentBgmPlaylist;
  std::optional<std::vector<Bgm>> m_nextBgmPlaylist;
  bool m_isPlaylistRunning = false;
  bool m_isPlaylistLoading = false;
  // What is decoding, and whether Play was asked for meanwhile.
  std::optional<std::vector<Bgm>> m_loadingBgmPlaylist;
  bool m_playWanted = false;
  std::shared_ptr<engine::audio::AudioClip> m_defaultClip;
  // The default track was asked for before its clip had decoded.
  bool m_fallbackWanted = false;
};

}  // namespace Varnok
