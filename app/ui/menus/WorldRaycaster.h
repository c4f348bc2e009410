#pragma once
// The graphic raycaster of a world-space canvas that sorts its hits among the other
// raycasters by SortOrder, as a screen-space canvas sorts by its sorting order: above an
// overlay canvas of a lower order, under one of a higher order (a plain world-space
// raycaster sorts below every overlay). Set in the scene. Main thread only.
#include "engine/ui/EventSystem.h"

namespace Varnok {

class WorldRaycaster : public engine::ui::GraphicRaycaster {
 public:
  int SortOrder = 0;
  int sortOrderPriority() const override { return SortOrder; }
};

}  // namespace Varnok
