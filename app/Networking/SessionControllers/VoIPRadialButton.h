#pragma once
// The radial menu's microphone: switches the session's voice chat, usable only in a room,
// its icon narrower while the microphone transmits. Main thread only.
#include <memory>
#include <string>

#include "Networking/NetStates/NetState.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "engine/Delegate.h"
#include "ui/menus/RadialMenu.h"

namespace Networking {

class VoIPRadialButton : public Varnok::RadialMenuButton {
 public:
  static constexpr float OnIconWidth = 42.24f, IconWidth = 61.44f, IconHeight = 61.44f;
  // Voice chat on or off.
  static inline engine::Delegate<void(bool)>& E_VoipStateChanged = SessionControllerBase::E_VoipStateChanged;
  // Voice chat runs on the session controller in charge.
  static bool VoipState() { return SessionControllerBase::Instance && SessionControllerBase::Instance->VoipEnabled(); }

  VoIPRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                   ControlButton button);
  ~VoIPRadialButton() override;

  void OnNetStateChanged(NetStateType state);
  void PressButton() override;
  void SetIcon(bool isOn) override;
  void RefreshIcon() override;
  void OnVoipStateChanged(bool on) { SetIcon(on); }

 private:
  void ShowSprite(const std::string& sprite, float width);
  engine::CallbackKey _stateKey{}, _voipKey{};
};

}  // namespace Networking
