/*
 * Takes the first usable tracked position as the offset for rig and camera, then stops by
 * deactivating its object.
 */
#include "foundation/startup/TrackedHeadsets.h"

#include <glm/glm.hpp>

namespace Varnok {

void PoseAdjustOpenVR::Update() {
  auto self = gameObject();
  if (!self) return;
  const glm::vec3 p = self->position();
  // Compares squared length: 1e-10 is a distance of 0.00001.
  if (glm::dot(p, p) < 1e-10f) return;
  if (CameraRig) CameraRig->SetPosition(-p);
  if (Camera) Camera->localPosition = p;
  self->SetActive(false);
}

}  // namespace Varnok
