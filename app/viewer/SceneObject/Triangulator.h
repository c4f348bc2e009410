#pragma once
// Ear clipping of a simple polygon seen along the z axis: only x and y of each point count.
// The outline closes from the last point back to the first. The result is three indices
// into the input per triangle, in the outline's own turning direction; an empty list means
// the polygon could not be cut (every corner straight, crossing edges). Fewer than three
// points are not a polygon and give an empty list. Quadratic in the corners; main thread.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace Varnok::Pano {

// One corner of the shrinking polygon during one triangulation.
class PolygonVertex {
 public:
  PolygonVertex* prevVertex = nullptr;
  PolygonVertex* nextVertex = nullptr;
  int32_t index = 0;
  float Winding = 0;
  bool Reflex = false;
  bool IsEarTip = false;

  // Sets Winding from the previous corner, this one and the next.
  void IsInsidePolygon(const std::vector<glm::vec3>& points);
  void CheckReflex(bool counterClockPoly);
  void CheckIfEarTip(const std::vector<glm::vec3>& points, const std::vector<PolygonVertex*>& reflexVertices);
  // Points on an edge count as inside; a point equal to a corner never does.
  static bool InTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& p);
};

class Triangulator {
 public:
  static std::vector<int32_t> TriangulatePolygon(const std::vector<glm::vec3>& points);
  // (n mod m + m) mod m; 0 when m is -1.
  static int32_t Clamp(int32_t n, int32_t m);
};

}  // namespace Varnok::Pano
