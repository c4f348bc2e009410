#include "ui/Music/BgmPlayer.h"

namespace Varnok {

void BgmPlayer::Choose(size_t playlistTracks, size_t fallbackTracks) {
  if (playlistTracks > 0) {
    m_choice = Choice::Playlist;
    m_tracks = playlistTracks;
  } else if (fallbackTracks > 0) {
    m_choice = Choice::Fallback;
    m_tracks = fallbackTracks;
  } else {
    m_choice = Choice::None;
    m_tracks = 0;
  }
  m_playing = false;
}

void BgmPlayer::Play() {
  m_playing = true;
  m_paused = false;
}

void BgmPlayer::Pause() { m_paused = true; }

void BgmPlayer::Unpause() { m_paused = false; }

void BgmPlayer::SetVolumeMultiplier(float value) {
  s_volumeMultiplier = value;
  E_VolumeMultiplierChanged();
}

void BgmPlayer::Reset() {
  s_volumeMultiplier = 1;
  E_VolumeMultiplierChanged = nullptr;
}

}  // namespace Varnok
