/*
 * Inverts the music's mute state on each click and passes the result to the video player. The
 * click itself leaves the icon alone: that follows BgmPlayer's E_MuteChanged through the
 * subscription made in Start. Start also applies the current state once, since the event reports
 * changes only.
 */
#include "ui/Music/MuteButton.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/UiLinks.h"

namespace Varnok {

namespace {
void MuteVideo(bool muted) {
  if (UiLinks::MuteVideoPlayer) UiLinks::MuteVideoPlayer(muted);
}
}  // namespace

void MuteButton::Awake() {
  m_button = GetComponent<engine::ui::Button>();
  if (!m_button) return;
  m_clickKey = m_button->onClick.Add([weak = engine::WeakSelf(this)] {
    if (auto self = engine::Live(weak)) self->ToggleMute();
  });
}

void MuteButton::Start() {
  SetSoundIcon(BgmPlayer::IsMuted());
  m_muteKey = BgmPlayer::E_MuteChanged.Add([weak = engine::WeakSelf(this)](bool muted) {
    if (auto self = engine::Live(weak)) self->SetSoundIcon(muted);
  });
}

void MuteButton::OnDestroy() {
  BgmPlayer::E_MuteChanged.Remove(m_muteKey);
  // Without a button Awake returned before subscribing, so there is no click key to remove.
  if (m_button) m_button->onClick.Remove(m_clickKey);
}

void MuteButton::SetSoundIcon(bool isMuted) {
  if (m_iconImage) m_iconImage->sprite = isMuted ? m_soundOffIcon : m_soundOnIcon;
  MuteVideo(isMuted);
}

void MuteButton::ToggleMute() {
  const bool mute = !BgmPlayer::IsMuted();
  BgmPlayer::SetMute(mute);
  MuteVideo(mute);
}

}  // namespace Varnok
