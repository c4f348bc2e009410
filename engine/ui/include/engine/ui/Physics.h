#pragma once
// Ray casts against the colliders of the scene, and the raycaster that brings them to the
// UI event system.
//
// A Collider is a component on an active object; its shape is given in the object's local
// space and follows the object's transform. Physics::Raycast finds the nearest hit within
// a distance on the layers of a mask (bit n: layer n); RaycastAll every hit, nearest first.
// Triangles count from both sides. Main thread only.
#include <climits>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

class Collider;

struct RaycastHit {
  std::shared_ptr<Collider> collider;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0;
};

class Collider : public Component {
 public:
  // The nearest hit of a world ray on this shape, or none.
  virtual std::optional<RaycastHit> Intersect(const Ray& ray) const = 0;
};

// An axis-aligned box of its object's space.
class BoxCollider : public Collider {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  std::optional<RaycastHit> Intersect(const Ray& ray) const override;
};

// Triangles of its object's space (three indices per triangle).
class MeshCollider : public Collider {
 public:
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> triangles;
  std::optional<RaycastHit> Intersect(const Ray& ray) const override;
};

// The rect of its object's RectTransform, as laid out now (a UI element that a world ray
// can hit, such as a control on a world-space canvas).
class RectCollider : public Collider {
 public:
  std::optional<RaycastHit> Intersect(const Ray& ray) const override;
};

class Physics {
 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, uint32_t layerMask = kAllLayers);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask = kAllLayers);
};

// Hits the colliders under the pointer, cast from its event camera (the default event
// camera when none is set) up to the camera's far plane, on the layers of eventMask.
class PhysicsRaycaster : public BaseRaycaster {
 public:
  uint32_t eventMask = Physics::kAllLayers;
  std::shared_ptr<render::Camera> camera;

  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  std::shared_ptr<render::Camera> eventCamera() const override;
};

}  // namespace engine::ui
