#pragma once
// Components for tracked headsets of the desktop editions; they act only where a scene of
// such an edition carries them.
#include <memory>

#include "engine/Object.h"

namespace Varnok {

// Moves the rig once so that the tracked head starts at the rig's origin: waits while its
// own world position is still exactly at the origin, then sets the rig to -p and the camera
// to p and deactivates its own object.
class PoseAdjustOpenVR : public engine::Component {
 public:
  std::shared_ptr<engine::Object> CameraRig, Camera;
  void Update() override;
};

class PositionTrackingDisabler : public engine::Component {};

}  // namespace Varnok
