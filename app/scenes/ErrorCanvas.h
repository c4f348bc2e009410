#pragma once
// The shared failure window for tours that cannot be opened.
#include <memory>

#include "scenes/SceneParts.h"

namespace scenes {
// On a canvas over everything; in VR mode placed in front of `head`.
void AddErrorCanvas(const std::shared_ptr<Object>& head);
}  // namespace scenes
