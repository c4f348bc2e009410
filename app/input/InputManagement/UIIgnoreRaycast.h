#pragma once
// A raycast filter for UI elements that never take pointer hits.
#include "engine/ui/EventSystem.h"

namespace Varnok {

class UIIgnoreRaycast : public engine::Component, public engine::ui::ICanvasRaycastFilter {
 public:
  bool IsRaycastLocationValid(glm::vec2, const std::shared_ptr<engine::render::Camera>&) override { return false; }
};

// Holds the physics raycaster a scene hands to those that need it.
class PhysRaycasterWatcher : public engine::Component {
 public:
  std::shared_ptr<engine::ui::BaseRaycaster> Raycaster;
};

}  // namespace Varnok
