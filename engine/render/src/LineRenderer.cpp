/*
 * Turns a list of points into a flat ribbon of triangles that faces the eye. The ribbon's shape
 * depends on the viewpoint, so StripFor keeps one mesh per camera key and refills it through
 * BuildStrip on each call. OnDestroy and the destructor both release the strips; whichever comes
 * second finds an empty map.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {

constexpr float kEpsilon = 1e-6f;

glm::vec4 Mix(const Color& a, const Color& b, float t) {
  return glm::mix(glm::vec4(a.r, a.g, a.b, a.a), glm::vec4(b.r, b.g, b.b, b.a), t);
}

// Any unit vector across `d`, for a segment seen end-on.
glm::vec3 AnyAcross(const glm::vec3& d) {
  // Expects a unit vector. The helper axis switches to x when d is close to vertical, because
  // crossing nearly parallel vectors gives almost zero. For d = (0, 1, 0) the result is (0, 0,
  // -1).
  glm::vec3 axis = std::abs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  return glm::normalize(glm::cross(d, axis));
}

}  // namespace

LineRenderer::~LineRenderer() { ReleaseStrips(); }

// Added points start at the origin, existing ones keep their values, and a negative count empties
// the line.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(count, 0)), glm::vec3(0.0f)); }

void LineRenderer::SetPosition(int index, const glm::vec3& position) {
  if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : glm::vec3(0.0f);
}

void LineRenderer::BuildStrip(const glm::vec3& eye, Mesh& mesh) const {
  // World points, repeated points dropped.
  std::vector<glm::vec3> points;
  const glm::mat4 toWorld = useWorldSpace || !gameObject() ? glm::mat4(1.0f) : gameObject()->LocalToWorld();
  for (const glm::vec3& p : positions_) {
    glm::vec3 w = glm::vec3(toWorld * glm::vec4(p, 1.0f));
    // The comparison is with the last point kept, so no segment has zero length, which normalize
    // below could not handle.
    if (points.empty() || glm::length(w - points.back()) > kEpsilon) points.push_back(w);
  }
  mesh.Clear();
  // The mesh is already cleared here, so a line with fewer than two distinct points leaves no old
  // ribbon behind.
  if (points.size() < 2) return;

  const size_t segments = points.size() - 1;
  std::vector<float> along(points.size(), 0.0f);
  // Running length up to each point. Segments of length 1 and 3 give 0, 1 and 4, which become t =
  // 0, 0.25 and 1, so width and colour change evenly with distance and not per point.
  for (size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + glm::length(points[i] - points[i - 1]);
  const float total = along.back();

  // Each segment's sideways direction: across the segment and the line of sight.
  std::vector<glm::vec3> sides(segments);
  for (size_t k = 0; k < segments; ++k) {
    const glm::vec3 d = glm::normalize(points[k + 1] - points[k]);
    const glm::vec3 sight = eye - (points[k] + points[k + 1]) * 0.5f;
    glm::vec3 side = glm::cross(d, sight);
    // A segment seen end-on has no sideways direction of its own. It borrows the previous one's,
    // so the ribbon does not twist there.
    if (glm::length(side) < kEpsilon) side = k > 0 ? sides[k - 1] : AnyAcross(d);
    sides[k] = glm::normalize(side);
  }

  struct Section {
    glm::vec3 centre, side;
    float t;
  };
  std::vector<Section> sections;
  const int corners = std::max(numCornerVertices, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    const float t = total > 0 ? along[i] / total : 0.0f;
    if (i == 0 || i == points.size() - 1) {
      sections.push_back({points[i], sides[i == 0 ? 0 : segments - 1], t});
      continue;
    }
    const glm::vec3 before = sides[i - 1], after = sides[i];
    if (corners == 0) {
      // One shared section along the average of both sides. When the sides cancel out, as on a
      // sharp reversal, the next segment's side is used.
      glm::vec3 mid = before + after;
      sections.push_back({points[i], glm::length(mid) > kEpsilon ? glm::normalize(mid) : after, t});
      continue;
    }
    // A fan of cross-sections turning from one segment's side to the next one's.
    for (int j = 0; j <= corners + 1; ++j) {
      // With corners = 1, j runs from 0 to 2 and gives weights 0, 0.5 and 1, so three sections
      // share this point.
      glm::vec3 s = glm::mix(before, after, static_cast<float>(j) / static_cast<float>(corners + 1));
      // If opposite sides cancel out midway, the side nearer to this step stands in.
      sections.push_back({points[i], glm::length(s) > kEpsilon ? glm::normalize(s) : (j * 2 < corners + 1 ? before : after), t});
    }
  }

  std::vector<glm::vec3> vertices;
  std::vector<glm::vec4> colors;
  std::vector<glm::vec2> uvs;
  vertices.reserve(sections.size() * 2);
  // Section i writes vertices 2i (plus side, v = 1) and 2i + 1 (minus side, v = 0); the index code
  // below relies on this pairing.
  for (const Section& s : sections) {
    const float half = 0.5f * glm::mix(startWidth, endWidth, s.t);
    const glm::vec4 c = Mix(startColor, endColor, s.t);
    vertices.push_back(s.centre + s.side * half);
    vertices.push_back(s.centre - s.side * half);
    colors.push_back(c);
    colors.push_back(c);
    uvs.emplace_back(s.t, 1.0f);
    uvs.emplace_back(s.t, 0.0f);
  }
  std::vector<uint32_t> indices;
  indices.reserve((sections.size() - 1) * 6);
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    // Front faces are the ones the viewer sees clockwise: turn each towards the eye.
    const glm::vec3 normal = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    if (glm::dot(normal, eye - vertices[a]) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  };
  for (uint32_t i = 0; i + 1 < sections.size(); ++i) {
    // For i = 1 the quad between sections 1 and 2 uses vertices 2 to 5, as triangles (2, 4, 3) and
    // (3, 4, 5) before any turning.
    const uint32_t a = 2 * i, b = 2 * i + 1, c = 2 * i + 2, d = 2 * i + 3;
    triangle(a, c, b);
    triangle(b, c, d);
  }
  mesh.SetVertices(std::move(vertices));
  mesh.SetColors(std::move(colors));
  mesh.SetUVs(std::move(uvs));
  mesh.SetTriangles(std::move(indices));
}

// The returned mesh is the cached one, so the next call for the same camera changes it in place
// for anyone still holding it.
std::shared_ptr<Mesh> LineRenderer::StripFor(uint64_t camera, const glm::vec3& eye) {
  auto& strip = strips_[camera];
  if (!strip) strip = std::make_shared<Mesh>("line strip");
  BuildStrip(eye, *strip);
  return strip;
}

void LineRenderer::ReleaseStrips() {
  for (auto& [camera, strip] : strips_) strip->DestroyImmediate();
  strips_.clear();
}

void LineRenderer::OnDestroy() { ReleaseStrips(); }

}  // namespace engine::render
