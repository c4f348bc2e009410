/*
 * Shows the voice chat state on a radial menu button and toggles it through
 * SessionControllerBase::Instance. Net state events enable or disable the button, and voice events
 * swap its sprite and size. Both callbacks capture a bare this, so the destructor must remove
 * their keys.
 */
#include "Networking/SessionControllers/VoIPRadialButton.h"

#include "Networking/NetStates/NetStateManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Networking {

VoIPRadialButton::VoIPRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                                   ControlButton button)
    : RadialMenuButton(std::move(icon), std::move(onIcon), std::move(offIcon), std::move(button)) {
  targetId = 1;
  SetIcon(false);
  // Applies the present state at once, since the subscription below reports later changes only.
  OnNetStateChanged(NetStateManager::CurrentStateType());
  _stateKey = NetStateManager::E_StateChanged.Add([this](NetStateType state) { OnNetStateChanged(state); });
  _voipKey = E_VoipStateChanged.Add([this](bool on) { OnVoipStateChanged(on); });
}

VoIPRadialButton::~VoIPRadialButton() {
  NetStateManager::E_StateChanged.Remove(_stateKey);
  E_VoipStateChanged.Remove(_voipKey);
}

void VoIPRadialButton::OnNetStateChanged(NetStateType state) {
  if (state == NetStateType::InRoom)
    EnableButton();
  else
    DisableButton();
  RefreshIcon();
}

// The controller in charge now: a stored one could be gone by the time of the press.
void VoIPRadialButton::PressButton() {
  if (SessionControllerBase::Instance) SessionControllerBase::Instance->ToggleVoip();
}

// The on icon is drawn 42.24 wide and the off icon 61.44, both 61.44 high, so sprite and width
// must change together.
void VoIPRadialButton::SetIcon(bool isOn) { ShowSprite(isOn ? m_OnIcon : m_OffIcon, isOn ? OnIconWidth : IconWidth); }

void VoIPRadialButton::RefreshIcon() {
  // Swaps the sprite alone and leaves the size as ShowSprite last set it.
  if (engine::IsAlive(m_iconImage)) m_iconImage->sprite = VoipState() ? m_OnIcon : m_OffIcon;
}

void VoIPRadialButton::ShowSprite(const std::string& sprite, float width) {
  if (!engine::IsAlive(m_iconImage)) return;
  m_iconImage->sprite = sprite;
  auto rect = engine::ui::RectTransform::Of(m_iconImage->gameObject());
  rect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, width);
  rect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, IconHeight);
}

}  // namespace Networking
