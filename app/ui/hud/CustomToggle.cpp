/*
 * Keeps a switch in step with the user settings. A button press runs Toggle, then Set, which hands
 * the change to the gyroscope link or to the music. Initialize, OnEnable and Set end with
 * ReadSetting and then Refresh, in that order, so the colours and handle show what the settings
 * hold and not what was asked for.
 */
#include "ui/hud/CustomToggle.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Settings/SettingsManager.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/UiLinks.h"

namespace Varnok {

void CustomToggle::Awake() {
  if (auto button = GetComponent<engine::ui::Button>()) {
    auto weak = std::weak_ptr<CustomToggle>(std::static_pointer_cast<CustomToggle>(shared_from_this()));
    button->onClick += [weak] {
      if (auto self = weak.lock(); engine::IsAlive(self)) self->Toggle();
    };
  }
}

void CustomToggle::ReadSetting() {
  auto settings = SettingsManager::CurrentUserSettings();
  // The settings store the music as muted, the switch shows it as playing, hence the negation here
  // and in SetBGM.
  isOn = isGyroToggle ? settings->GyroEnabled() : !settings->BgmMuted();
}

void CustomToggle::Initialize() {
  ReadSetting();
  Refresh();
}

void CustomToggle::OnEnable() {
  ReadSetting();
  Refresh();
}

void CustomToggle::Set(bool value) {
  if (isGyroToggle)
    ToggleGyro();
  else
    SetBGM(value);
  ReadSetting();
  Refresh();
}

void CustomToggle::ToggleGyro() {
  if (UiLinks::ToggleGyro) UiLinks::ToggleGyro();
}

void CustomToggle::SetBGM(bool value) {
  const bool muted = !value;
  SettingsManager::CurrentUserSettings()->SetBgmMuted(muted);
  if (UiLinks::MuteVideoPlayer) UiLinks::MuteVideoPlayer(muted);
  BgmPlayer::SetMute(muted);
}

void CustomToggle::Toggle() {
  if (auto button = GetComponent<engine::ui::Button>()) button->interactable = true;
  // The new state is applied once (Set), then read back.
  Set(!isOn);
}

void CustomToggle::Refresh() {
  if (m_background) m_background->color = isOn ? onColor : offColor;
  if (m_handle) {
    auto rect = engine::ui::RectTransform::Of(m_handle->gameObject());
    const glm::vec2 size = rect->offsetMax - rect->offsetMin;
    // Centred in the switch, moved 25 px towards its side.
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    // The anchors now coincide, so the offsets alone give the size: a 40 by 40 handle switched on
    // spans x from 5 to 45 and y from -20 to 20.
    rect->offsetMin = glm::vec2(HandleX(), 0) - size * 0.5f;
    rect->offsetMax = rect->offsetMin + size;
  }
}

}  // namespace Varnok
