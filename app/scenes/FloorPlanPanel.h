#pragma once
// The floor-plan panel.
#include <memory>

#include "scenes/SceneParts.h"

namespace Varnok {
class HUDController;
}

namespace scenes {
// A world-space canvas placed in front of `head` when opened.
void BuildFloorPlanPanel(const std::shared_ptr<Object>& head, const std::shared_ptr<Varnok::HUDController>& hudController);
}  // namespace scenes
