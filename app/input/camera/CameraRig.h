#pragma once
// Scene data of the camera rig: the root with the rig (CameraController), the swipe and the
// shake detector; under it the head anchor with the eye cameras (left and right on their eye
// layers, the centre eye the main camera, which projects but never draws) and the laser
// pointer with its reticle on the centre eye. The laser pointer starts disabled (flat mode);
// its ray sees the UI and scene-element layers first, the transparent spots second. Built
// inactive with every reference set, then activated under `parent`.
#include <memory>

#include "engine/Object.h"

namespace engine::render {
class Camera;
}
namespace Varnok {
class CameraController;
class SE_Thresholds;
class LumoraPointerInputModule;
}  // namespace Varnok
namespace Varnok::CharacterControl {
class Swipe;
}
namespace Varnok::InputManagement {
class LaserPointer;
}

namespace Varnok {

struct CameraRig {
  std::shared_ptr<engine::Object> root, headAnchor;
  std::shared_ptr<CameraController> controller;
  std::shared_ptr<CharacterControl::Swipe> swipe;
  std::shared_ptr<SE_Thresholds> shake;
  std::shared_ptr<InputManagement::LaserPointer> laser;
  std::shared_ptr<engine::render::Camera> leftEye, rightEye, centerEye;

  static CameraRig Build(const std::shared_ptr<engine::Object>& parent,
                         const std::shared_ptr<LumoraPointerInputModule>& vrInputModule = nullptr);
};

}  // namespace Varnok
