#pragma once
// The shared failure window for tours that cannot be opened.
#include <memory>

#include "scenes/SceneParts.h"

namespace scenes {
// On a canvas over everything; in VR mode placed in front of `head`. While `heldBy` shows
// (the consent question of a first start) a failure waits behind it, unseen, and shows once
// it has gone.
void AddErrorCanvas(const std::shared_ptr<Object>& head, const std::shared_ptr<Object>& heldBy = nullptr);
}  // namespace scenes
