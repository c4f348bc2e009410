/*
 * Casts rays against box, mesh and rect colliders and feeds the hits to the UI event system. Boxes
 * and meshes are tested in the object's local space and converted back by ToWorldHit, while rects
 * are tested directly in world space. Physics::RaycastAll filters colliders by layer and sorts the
 * hits by distance, and PhysicsRaycaster turns them into RaycastResults for the pointer's camera
 * ray.
 */
#include "engine/ui/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// The ray in the collider object's local space; distances scale back through the matrix.
struct LocalRay {
  Ray ray;
  glm::mat4 toWorld;
};

LocalRay ToLocal(const Component& c, const Ray& world) {
  auto o = c.gameObject();
  LocalRay out;
  // Without an object the collider's coordinates are taken as world coordinates.
  out.toWorld = o ? o->LocalToWorld() : glm::mat4(1.0f);
  const glm::mat4 inv = glm::inverse(out.toWorld);
  out.ray.origin = glm::vec3(inv * glm::vec4(world.origin, 1.0f));
  // Keeping the length makes t mean the same in both spaces. At scale 2, a world direction of
  // length 1 becomes 0.5, so t = 4 covers 2 local units, which are 4 in the world.
  out.ray.direction = glm::vec3(inv * glm::vec4(world.direction, 0.0f));  // not normalised
  return out;
}

std::optional<RaycastHit> ToWorldHit(const Collider& c, const LocalRay& local, const Ray& world, float t,
                                     glm::vec3 localNormal) {
  RaycastHit hit;
  hit.collider = std::static_pointer_cast<Collider>(std::const_pointer_cast<Component>(c.shared_from_this()));
  const glm::vec3 localPoint = local.ray.GetPoint(t);
  hit.point = glm::vec3(local.toWorld * glm::vec4(localPoint, 1.0f));
  // Projection onto the ray, a true length when the world direction has length 1.
  hit.distance = glm::dot(hit.point - world.origin, world.direction);
  // The inverse transpose keeps the normal perpendicular to the surface under uneven scaling,
  // where the plain matrix would tilt it.
  glm::vec3 n = glm::vec3(glm::transpose(glm::inverse(local.toWorld)) * glm::vec4(localNormal, 0.0f));
  // A zero normal, as from a ray starting inside a box, stays zero instead of being divided by its
  // length.
  if (glm::dot(n, n) > 0) n = glm::normalize(n);
  if (glm::dot(n, world.direction) > 0) n = -n;  // faces the ray
  hit.normal = n;
  return hit;
}

}  // namespace

// Narrows the range of t in which the ray is between both faces on every axis; an empty range is a
// miss.
std::optional<RaycastHit> BoxCollider::Intersect(const Ray& world) const {
  const LocalRay local = ToLocal(*this, world);
  const glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  // Starting tmin at 0 discards boxes behind the origin. A ray that starts inside hits at t = 0
  // with no entry face, so axis stays -1.
  float tmin = 0, tmax = std::numeric_limits<float>::max();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    const float o = local.ray.origin[i], d = local.ray.direction[i];
    // The ray runs parallel to these two faces, so it is either between them all the way or never;
    // dividing by d would be meaningless.
    if (std::fabs(d) < 1e-12f) {
      if (o < lo[i] || o > hi[i]) return std::nullopt;
      continue;
    }
    // For faces at -1 and 1, an origin of -5 and a direction of 1, the ray enters at 4 and leaves
    // at 6.
    float t0 = (lo[i] - o) / d, t1 = (hi[i] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    // The last axis to be entered is the face that is actually hit.
    if (t0 > tmin) {
      tmin = t0;
      axis = i;
    }
    tmax = std::min(tmax, t1);
    if (tmin > tmax) return std::nullopt;
  }
  glm::vec3 n{0.0f};
  // The sign does not matter, because ToWorldHit turns the normal towards the ray.
  if (axis >= 0) n[axis] = 1;
  return ToWorldHit(*this, local, world, tmin, n);
}

// Tests every triangle and keeps the nearest hit, so the cost grows with the mesh.
std::optional<RaycastHit> MeshCollider::Intersect(const Ray& world) const {
  const LocalRay local = ToLocal(*this, world);
  float best = std::numeric_limits<float>::max();
  glm::vec3 bestNormal{0.0f};
  const glm::vec3 o = local.ray.origin, d = local.ray.direction;
  // One or two leftover indices at the end are ignored, and triangles that point past the vertex
  // list are skipped.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    if (triangles[i] >= vertices.size() || triangles[i + 1] >= vertices.size() || triangles[i + 2] >= vertices.size())
      continue;
    const glm::vec3 a = vertices[triangles[i]], b = vertices[triangles[i + 1]], c = vertices[triangles[i + 2]];
    // Möller-Trumbore, both sides.
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    // The triangle is edge-on to the ray or has no area.
    if (std::fabs(det) < 1e-12f) continue;
    const float inv = 1.0f / det;
    const glm::vec3 s = o - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1) continue;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) * inv;
    if (v < 0 || u + v > 1) continue;
    const float t = glm::dot(e2, q) * inv;
    if (t >= 0 && t < best) {
      best = t;
      bestNormal = glm::cross(e1, e2);
    }
  }
  // best still holds its starting value, so no triangle was hit.
  if (best == std::numeric_limits<float>::max()) return std::nullopt;
  return ToWorldHit(*this, local, world, best, bestNormal);
}

// Follows the object's RectTransform and can be hit from both sides. Without one it is never hit.
std::optional<RaycastHit> RectCollider::Intersect(const Ray& world) const {
  auto o = gameObject();
  auto rect = o ? o->GetComponent<RectTransform>() : nullptr;
  if (!rect) return std::nullopt;
  glm::vec3 c[4];
  rect->WorldCorners(c);
  // Two triangles of the quad, in world space: bottom-left, bottom-right, top-left, top-right.
  const glm::vec3 tris[2][3] = {{c[0], c[1], c[2]}, {c[1], c[3], c[2]}};
  for (auto& tri : tris) {
    const glm::vec3 e1 = tri[1] - tri[0], e2 = tri[2] - tri[0];
    const glm::vec3 p = glm::cross(world.direction, e2);
    const float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-12f) continue;
    const float inv = 1.0f / det;
    const glm::vec3 sv = world.origin - tri[0];
    const float u = glm::dot(sv, p) * inv;
    if (u < 0 || u > 1) continue;
    const glm::vec3 q = glm::cross(sv, e1);
    const float v = glm::dot(world.direction, q) * inv;
    if (v < 0 || u + v > 1) continue;
    const float t = glm::dot(e2, q) * inv;
    if (t < 0) continue;
    RaycastHit hit;
    hit.collider = std::static_pointer_cast<Collider>(std::const_pointer_cast<Component>(shared_from_this()));
    hit.point = world.GetPoint(t);
    hit.distance = t;
    glm::vec3 n = glm::cross(e1, e2);
    if (glm::dot(n, n) > 0) n = glm::normalize(n);
    if (glm::dot(n, world.direction) > 0) n = -n;
    hit.normal = n;
    // The two halves lie in one plane, so the first hit needs no comparison with the other.
    return hit;
  }
  return std::nullopt;
}

// Returns the hits within maxDistance, nearest first; equal distances keep the order in which the
// colliders were found.
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
  std::vector<RaycastHit> hits;
  for (auto& c : FindObjectsOfType<Collider>()) {
    auto o = c->gameObject();
    // Layer 3 is tested against bit value 8. Layers outside 0 to 31 are skipped, as shifting by
    // them would be undefined.
    if (!o || o->layer < 0 || o->layer > 31 || !(layerMask & (1u << o->layer))) continue;
    if (auto hit = c->Intersect(ray))
      if (hit->distance <= maxDistance) hits.push_back(*hit);
  }
  std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  return hits;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) {
  auto hits = RaycastAll(ray, maxDistance, layerMask);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::shared_ptr<render::Camera> PhysicsRaycaster::eventCamera() const { return camera ? camera : DefaultEventCamera(); }

void PhysicsRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  auto cam = eventCamera();
  if (!cam) return;
  // Pointer y runs down and camera y runs up: on a screen 600 high, 100 becomes 500.
  const Ray ray = cam->ScreenPointToRay({eventData.position.x, static_cast<float>(Screen::height()) - eventData.position.y});
  auto self = std::static_pointer_cast<BaseRaycaster>(shared_from_this());
  // A collider's layer must be in both masks, so what the camera does not draw cannot be hit.
  for (auto& hit : Physics::RaycastAll(ray, cam->farClipPlane, eventMask & cam->cullingMask)) {
    RaycastResult r;
    r.gameObject = hit.collider->gameObject();
    r.module = self;
    r.distance = hit.distance;
    r.worldPosition = hit.point;
    r.worldNormal = hit.normal;
    r.screenPosition = eventData.position;
    // Continues the numbering of earlier raycasters, keeping nearer hits ahead on ties.
    r.index = static_cast<float>(results.size());
    results.push_back(std::move(r));
  }
}

}  // namespace engine::ui
