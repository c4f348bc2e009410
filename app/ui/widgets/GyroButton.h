#pragma once
// An on-screen gyroscope on/off button: shown only outside phone VR mode on a device with a
// gyroscope; a click turns the stored gyro setting over, shows the icon of what a click
// would do next, picks the swipe mode and locks or frees the rig's head tracking.
// Main thread only.
#include <memory>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"

namespace Varnok {

class CameraController;
namespace CharacterControl {
class Swipe;
}

class GyroButton : public engine::Component {
 public:
  std::shared_ptr<engine::ui::SpriteImage> m_image;
  std::shared_ptr<engine::ui::Sprite> m_enableIcon, m_disableIcon;
  std::shared_ptr<CharacterControl::Swipe> m_swipe;
  std::shared_ptr<CameraController> _cameraController;
  std::shared_ptr<engine::ui::Button> m_button;

  void Awake() override;
  void Start() override;
  void SetGyroMode(bool gyroEnabled);
  void ToggleGyro();
};

}  // namespace Varnok
