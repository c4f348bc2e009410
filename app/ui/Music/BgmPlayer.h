#pragma once
// Background music of panos and galleries. Sound is not played yet: the player keeps the
// state the viewer drives (the prepared playlist, playing or paused), so that the music
// subsystem can take over the calls.
#include <cstddef>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace Varnok {

class BgmPlayer : public engine::Component {
 public:
  // The process-wide level multiplier (1 by default), lowered for a while by narration and
  // voice chat; each change raises E_VolumeMultiplierChanged.
  static inline engine::Delegate<void()> E_VolumeMultiplierChanged;
  static float VolumeMultiplier() { return s_volumeMultiplier; }
  static void SetVolumeMultiplier(float value);
  static void Reset();

  enum class Choice { None, Playlist, Fallback };

  // Chooses the next playlist: the first when it has tracks, else the fallback when it
  // has any, else none. The fallback may be absent.
  template <class Playlist>
  void PrepareForBgmsPlaylist(const Playlist& bgmPlaylist, const Playlist* fallbackBgmList) {
    Choose(bgmPlaylist.size(), fallbackBgmList ? fallbackBgmList->size() : 0);
  }
  void Play();
  void Pause();
  void Unpause();

  Choice PreparedChoice() const { return m_choice; }
  size_t PreparedTrackCount() const { return m_tracks; }
  bool IsPlaying() const { return m_playing && !m_paused && m_tracks > 0; }
  bool IsPaused() const { return m_paused; }

 private:
  void Choose(size_t playlistTracks, size_t fallbackTracks);
  static inline float s_volumeMultiplier = 1;
  Choice m_choice = Choice::None;
  size_t m_tracks = 0;
  bool m_playing = false;
  bool m_paused = false;
};

}  // namespace Varnok
