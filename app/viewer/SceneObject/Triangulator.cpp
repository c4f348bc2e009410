/*
 * Cuts a polygon into triangles by clipping one ear at a time from a ring of linked corners.
 * TriangulatePolygon finds the turning direction, marks reflex corners and ears, then walks the
 * ring; after each cut it refreshes the two neighbours, whose triangles have changed. The corners
 * share one list of reflex corners, which must be current before an ear test.
 */
#include "viewer/SceneObject/Triangulator.h"

#include <algorithm>

namespace Varnok::Pano {

// Computes the cross product of the two edges at this corner, positive for a left turn: (0,0),
// (1,0), (1,1) gives 1. It follows the links, so the value changes once a neighbour is clipped.
void PolygonVertex::IsInsidePolygon(const std::vector<glm::vec3>& points) {
  const glm::vec3& p = points[static_cast<size_t>(prevVertex->index)];
  const glm::vec3& c = points[static_cast<size_t>(index)];
  const glm::vec3& n = points[static_cast<size_t>(nextVertex->index)];
  Winding = (c.x - p.x) * (n.y - c.y) - (c.y - p.y) * (n.x - c.x);
}

// A straight corner, with winding 0, counts as reflex in both directions and so can't become an
// ear, which would be a triangle without area.
void PolygonVertex::CheckReflex(bool counterClockPoly) { Reflex = counterClockPoly ? Winding <= 0 : Winding >= 0; }

void PolygonVertex::CheckIfEarTip(const std::vector<glm::vec3>& points,
                                  const std::vector<PolygonVertex*>& reflexVertices) {
  if (Reflex) {
    IsEarTip = false;
    return;
  }
  const glm::vec3& p = points[static_cast<size_t>(prevVertex->index)];
  const glm::vec3& v = points[static_cast<size_t>(index)];
  const glm::vec3& n = points[static_cast<size_t>(nextVertex->index)];
  for (PolygonVertex* r : reflexVertices) {
    if (r->index == prevVertex->index || r->index == nextVertex->index) continue;
    if (InTriangle(p, v, n, points[static_cast<size_t>(r->index)])) {
      IsEarTip = false;
      return;
    }
  }
  IsEarTip = true;
}

// The sign factor makes the test work for both turning directions. For (0,0), (4,0), (0,4), twice
// the area is 16: point (1,1) gives s = t = 4 and is inside, (3,3) gives 12 + 12 = 24 and is
// outside.
bool PolygonVertex::InTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& p) {
  auto same = [&](const glm::vec3& q) { return q.x == p.x && q.y == p.y; };
  if (same(a) || same(b) || same(c)) return false;
  const float area = 0.5f * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const float sign = area < 0 ? -1.0f : 1.0f;
  const float s = (a.y * c.x - a.x * c.y + (c.y - a.y) * p.x + (a.x - c.x) * p.y) * sign;
  if (s < 0) return false;
  const float t = (a.x * b.y - a.y * b.x + (a.y - b.y) * p.x + (b.x - a.x) * p.y) * sign;
  if (t < 0) return false;
  return s + t <= 2 * area * sign;
}

// Wraps a ring index: with m = 5, -1 becomes 4 and 5 becomes 0.
int32_t Triangulator::Clamp(int32_t n, int32_t m) {
  if (m == -1 || m == 0) return 0;
  return (n % m + m) % m;
}

std::vector<int32_t> Triangulator::TriangulatePolygon(const std::vector<glm::vec3>& points) {
  const auto n = static_cast<int32_t>(points.size());
  if (n < 3) return {};
  if (n == 3) return {0, 1, 2};

  // Sized once and not grown afterwards, because the links and the reflex list point into it.
  std::vector<PolygonVertex> corners(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto& v = corners[static_cast<size_t>(i)];
    v.index = i;
    v.prevVertex = &corners[static_cast<size_t>(Clamp(i - 1, n))];
    v.nextVertex = &corners[static_cast<size_t>(Clamp(i + 1, n))];
  }

  // The left-most (then lowest) corner is convex, so its winding gives the orientation.
  int32_t leftMost = 0;
  for (int32_t i = 1; i < n; ++i) {
    const auto& p = points[static_cast<size_t>(i)];
    const auto& best = points[static_cast<size_t>(leftMost)];
    if (p.x < best.x || (p.x == best.x && p.y < best.y)) leftMost = i;
  }
  corners[static_cast<size_t>(leftMost)].IsInsidePolygon(points);
  const bool counterClock = corners[static_cast<size_t>(leftMost)].Winding > 0;

  std::vector<PolygonVertex*> reflex;
  for (auto& v : corners) {
    v.IsInsidePolygon(points);
    v.CheckReflex(counterClock);
    if (v.Reflex) reflex.push_back(&v);
  }
  for (auto& v : corners) v.CheckIfEarTip(points, reflex);

  auto update = [&](PolygonVertex* v) {
    v->IsInsidePolygon(points);
    v->CheckReflex(counterClock);
    auto it = std::find(reflex.begin(), reflex.end(), v);
    if (v->Reflex && it == reflex.end()) reflex.push_back(v);
    if (!v->Reflex && it != reflex.end()) reflex.erase(it);
    v->CheckIfEarTip(points, reflex);
  };

  std::vector<int32_t> triangles;
  triangles.reserve(static_cast<size_t>(3 * (n - 2)));
  PolygonVertex* current = &corners[0];
  int32_t misses = 0, remaining = n;
  // A counter-clockwise square 0 1 2 3 first loses corner 0 as 3 0 1, and the rest closes as 3 1
  // 2.
  while (remaining > 3) {
    if (current->IsEarTip) {
      PolygonVertex* prev = current->prevVertex;
      PolygonVertex* next = current->nextVertex;
      triangles.insert(triangles.end(), {prev->index, current->index, next->index});
      prev->nextVertex = next;
      next->prevVertex = prev;
      auto it = std::find(reflex.begin(), reflex.end(), current);
      if (it != reflex.end()) reflex.erase(it);
      --remaining;
      misses = 0;
      update(prev);
      update(next);
      current = next;
    } else {
      // More misses in a row than corners left means a full round without an ear, so the triangles
      // found so far are discarded too.
      if (++misses > remaining) return {};
      current = current->nextVertex;
    }
  }
  triangles.insert(triangles.end(), {current->prevVertex->index, current->index, current->nextVertex->index});
  return triangles;
}

}  // namespace Varnok::Pano
