/*
 * Casts a forward ray on every Update of RadialPointer and leaves the hit, tip and screen point in
 * its public fields, while OldCustomLaserPointer keeps a single live instance and switches its
 * line renderer on and off.
 */
#include "input/InputManagement/LegacyPointers.h"

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"

namespace {
glm::vec3 Normalised(glm::vec3 v) {
  const float length = glm::length(v);
  // Near-zero vectors become zero instead of being divided by a tiny length; the tip of a miss
  // then falls on the origin.
  return length > 1e-5f ? v / length : glm::vec3(0.0f);
}
}  // namespace

void RadialPointer::Update() {
  if (!_rayOrigin) return;
  const glm::vec3 origin = _rayOrigin->position();
  const glm::vec3 direction = Normalised(_rayOrigin->rotation() * glm::vec3(0, 0, 1));
  PointerRay.origin = origin;
  PointerRay.direction = direction;
  auto hit = engine::ui::Physics::Raycast(PointerRay, maxLength, _raycastLayers);
  IsOverObject = hit.has_value();
  HitObject = hit.value_or(engine::ui::RaycastHit{});
  // On a miss from (0,1,0) along (0,0,1) with maxLength 10, the tip is (0,1,10).
  PointerTipPosition = IsOverObject ? HitObject.point : origin + direction * maxLength;
  if (_camera) PointerTipScreenPosition = _camera->WorldToScreenPoint(PointerTipPosition);
}

void OldCustomLaserPointer::Awake() {
  // A duplicate destroys itself before it can replace the registered instance; once that one is no
  // longer alive, a newcomer may register.
  if (HasInstance()) {
    engine::Destroy(std::static_pointer_cast<engine::Component>(shared_from_this()));
    return;
  }
  instance = std::static_pointer_cast<OldCustomLaserPointer>(shared_from_this());
  if (auto o = gameObject()) line_ = o->GetComponent<engine::render::LineRenderer>();
  // It serves only a curved-canvas UI input module, which no edition built here carries.
  SetEnabled(false);
  ShowLine(false);
}

void OldCustomLaserPointer::ShowLine(bool shown) {
  if (line_) line_->SetEnabled(shown);
}

void OldCustomLaserPointer::OnEnable() { ShowLine(true); }
void OldCustomLaserPointer::OnDisable() { ShowLine(false); }
void OldCustomLaserPointer::OnApplicationFocus(bool) { ShowLine(false); }

// Without a transform to cast from it draws nothing and stays over nothing.
void OldCustomLaserPointer::Update() {
  if (!Pointer) ShowLine(false);
}
