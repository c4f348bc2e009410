#pragma once
// An on-screen mute button: its icon follows the music's mute state, and the video player
// is muted with the music. Main thread only.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui

namespace Varnok {

class MuteButton : public engine::Component {
 public:
  std::shared_ptr<engine::ui::Image> m_iconImage;
  std::string m_soundOnIcon, m_soundOffIcon;

  void ToggleMute();
  void SetSoundIcon(bool isMuted);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::ui::Button> m_button;
  engine::CallbackKey m_clickKey, m_muteKey;
};

}  // namespace Varnok
