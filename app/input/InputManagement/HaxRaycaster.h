#pragma once
// The scene-element canvas's graphic raycaster of the flat mode: a graphic raycaster that
// answers only outside phone VR mode.
#include "engine/ui/EventSystem.h"
#include "input/InputManagement/InputManager.h"

namespace Varnok {

class HaxRaycaster : public engine::ui::GraphicRaycaster {
 public:
  bool IsActive() const override { return isActiveAndEnabled() && !InputManagement::InputManager::CBD_VRMode; }
};

}  // namespace Varnok
