/*
 * Turns the event system's first raycast hit into a line, a reticle position and an open or closed
 * sprite. Pointer::Update calls GetDistance, which also records the object hit, and then passes
 * the end point and hit flag to OnPointerUpdate. A Reticle receives them only after BindToPointer.
 * Interactable gets its events separately, through the handler interfaces.
 */
#include "ui/cursors/LinePointer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Varnok {

glm::vec2 VRInput::mousePosition() const {
  if (!eventCamera) return {0, 0};
  const engine::Rect r = eventCamera->pixelRect();
  // Halves in whole pixels: a width of 1081 gives 540.
  return {static_cast<float>(static_cast<int>(r.width) / 2), static_cast<float>(static_cast<int>(r.height) / 2)};
}

// Clears currentObject before the cast so that a miss does not keep the previous target. Zero
// stands for no hit, which Update draws at defaultLength; a hit at 5 with a length of 3 returns 3.
float Pointer::GetDistance() {
  const glm::vec2 at = inputSource ? inputSource->mousePosition() : glm::vec2(0.0f);
  currentObject = nullptr;
  for (const auto& r : engine::ui::EventSystem::RaycastAll(at)) {
    if (!r.gameObject) continue;
    currentObject = r.gameObject;
    return std::clamp(r.distance, 0.0f, defaultLength);
  }
  return 0;
}

void Pointer::Update() {
  const float d = GetDistance();
  auto o = gameObject();
  const glm::vec3 start = o->position();
  const glm::vec3 end = start + o->forward() * (d == 0 ? defaultLength : d);
  linePositions = {start, end};
  // The layer number selects one bit: an object on layer 5 counts when the mask contains 32.
  const bool hit = currentObject && ((interactableMask >> currentObject->layer) & 1u);
  if (OnPointerUpdate) OnPointerUpdate(end, hit);
}

void Reticle::UpdateSprite(glm::vec3 position, bool hit) {
  gameObject()->SetPosition(position);
  if (engine::IsAlive(circleRenderer)) circleRenderer->sprite = hit ? closedSprite : openSprite;
}

void Reticle::BindToPointer() {
  if (!pointer) return;
  std::weak_ptr<Reticle> weak = std::static_pointer_cast<Reticle>(shared_from_this());
  // OnPointerUpdate holds a single function, so binding replaces the listener set before.
  pointer->OnPointerUpdate = [weak](glm::vec3 p, bool hit) {
    if (auto r = weak.lock(); engine::IsAlive(r)) r->UpdateSprite(p, hit);
  };
}

void Reticle::OnDestroy() {
  if (engine::IsAlive(pointer)) pointer->OnPointerUpdate = nullptr;
}

void Interactable::Awake() {
  if (!meshRenderer) meshRenderer = GetComponent<engine::render::MeshRenderer>();
}

void Interactable::Tint(const engine::Color& c) {
  if (!meshRenderer) return;
  if (auto m = meshRenderer->material()) m->SetColor("_Color", c);
}

}  // namespace Varnok
