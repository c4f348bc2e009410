#pragma once
// A renderer that draws a polyline as a flat strip turned towards each camera that sees it.
//
// Contract:
// - Points are world positions (useWorldSpace) or positions in the object's space, moved
//   with the object. Fewer than two distinct points draw nothing.
// - The width (world units) and the colour go linearly from the start values at the first
//   point to the end values at the last, by the length along the line; the colour reaches
//   the shader as the vertex colour (a_Color, "Unlit/VertexColor" multiplies it by _Color).
// - numCornerVertices rounds each bend with that many extra cross-sections; 0 joins the
//   segments with one cross-section on the bisector.
// - Drawn with material 0 only, by the same rules as a MeshRenderer (enabled, active, layer,
//   queue, sortingOrder); no MeshFilter is needed. Each camera gets its own strip, rebuilt
//   for every frame it draws. Main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/MeshRenderer.h"

namespace engine::render {

class LineRenderer : public MeshRenderer {
 public:
  ~LineRenderer() override;

  bool useWorldSpace = true;
  float startWidth = 1.0f, endWidth = 1.0f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
  int numCornerVertices = 0;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with points at the origin or drops the last ones.
  void SetPositionCount(int count);
  // Out of range: ignored (set) or the origin (get).
  void SetPosition(int index, const glm::vec3& position);
  glm::vec3 GetPosition(int index) const;
  void SetPositions(std::vector<glm::vec3> positions) { positions_ = std::move(positions); }
  const std::vector<glm::vec3>& positions() const { return positions_; }

  // The strip as seen from `eye`, in world space, into `mesh` (emptied when nothing draws).
  void BuildStrip(const glm::vec3& eye, Mesh& mesh) const;
  // The strip of one camera (by its order), rebuilt for `eye`; used by the cameras.
  std::shared_ptr<Mesh> StripFor(uint64_t camera, const glm::vec3& eye);

  void OnDestroy() override;

 private:
  void ReleaseStrips();
  std::vector<glm::vec3> positions_;
  std::map<uint64_t, std::shared_ptr<Mesh>> strips_;
};

}  // namespace engine::render
