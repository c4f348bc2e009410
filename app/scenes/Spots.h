#pragma once
// What the spots of a pano are hit through: the far backdrop that takes the pano's clicks in
// phone VR mode, and the transparent spots' raycaster.
#include <memory>

#include "input/camera/CameraRig.h"

namespace engine::ui {
class PhysicsRaycaster;
}

namespace scenes {
void BuildPanoClickBackdrop(const Varnok::CameraRig& rig);
std::shared_ptr<engine::ui::PhysicsRaycaster> AddTransparentSpotRaycaster(const Varnok::CameraRig& rig);
}  // namespace scenes
