#include "scenes/Spots.h"

#include "engine/Layers.h"
#include "engine/render/Camera.h"
#include "engine/ui/Physics.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LaserPointer.h"
#include "scenes/SceneParts.h"
#include "ui/hud/UIClickController.h"

namespace scenes {
namespace {
// Keeps a raycaster answering only in phone VR mode.
struct VRModeOnlyRaycaster : engine::Component {
  std::shared_ptr<engine::ui::BaseRaycaster> raycaster;
  void Update() override {
    if (raycaster) raycaster->SetEnabled(Varnok::InputManagement::InputManager::CBD_VRMode);
  }
};
}  // namespace

void BuildPanoClickBackdrop(const Varnok::CameraRig& rig) {
  // The pano's double click in phone VR mode, where the HUD's double tap does not apply:
  // a far backdrop ahead of the head, behind every spot and warp, takes the laser's
  // clicks. Flat mode never hits it, so a double tap there stays the HUD's own (once).
  auto backdrop = Object::Create("PanoClickBackdrop", rig.headAnchor);
  backdrop->localPosition = {0, 0, 900};
  backdrop->AddComponent<ui::BoxCollider>()->size = {4000, 4000, 1};
  backdrop->AddComponent<Varnok::UIClickController>();
  auto backdropRaycaster = backdrop->AddComponent<ui::PhysicsRaycaster>();
  backdropRaycaster->camera = rig.centerEye;
  backdropRaycaster->eventMask = 1u << backdrop->layer;
  backdropRaycaster->SetEnabled(false);
  backdrop->AddComponent<VRModeOnlyRaycaster>()->raycaster = backdropRaycaster;
}

std::shared_ptr<engine::ui::PhysicsRaycaster> AddTransparentSpotRaycaster(const Varnok::CameraRig& rig) {
  // The transparent spots' colliders are hit from the centre eye; the manager enables
  // the raycaster while the pano has spots.
  auto spotRaycaster = rig.centerEye->gameObject()->AddComponent<ui::PhysicsRaycaster>();
  spotRaycaster->camera = rig.centerEye;
  spotRaycaster->eventMask = engine::LayerMask::GetMask({"TransparentSpot"});
  spotRaycaster->SetEnabled(false);
  if (rig.laser) rig.laser->TransparentSpotRaycaster = spotRaycaster;
  return spotRaycaster;
}

}  // namespace scenes
