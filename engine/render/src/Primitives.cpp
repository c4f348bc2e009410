/*
 * Builds a sphere and a cube that are meant to be seen from within: normals point inwards and
 * triangles wind clockwise for a viewer at the centre. Both fill local vertex, normal, uv and
 * index arrays and move them into a new Mesh. The sphere is one submesh with shared grid vertices,
 * while the cube has one submesh per face.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine::render {

std::shared_ptr<Mesh> MakeInsideOutSphere(float radius, int segmentsAround, int segmentsUp) {
  // Fewer than 3 columns or 2 rows would enclose no volume, so smaller requests are raised.
  const int columns = std::max(segmentsAround, 3);
  const int rows = std::max(segmentsUp, 2);
  std::vector<glm::vec3> vertices, normals;
  std::vector<glm::vec2> uv;
  // One more column than there are segments: the first and last columns lie at the same place but
  // carry u = 0 and u = 1, so the texture does not run backwards across the seam.
  vertices.reserve(static_cast<size_t>((columns + 1) * (rows + 1)));
  for (int r = 0; r <= rows; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rows);
    // With 2 rows, v is 0, 0.5 and 1, which gives latitudes of -90, 0 and 90 degrees.
    const float lat = (v - 0.5f) * glm::pi<float>();
    for (int c = 0; c <= columns; ++c) {
      const float u = static_cast<float>(c) / static_cast<float>(columns);
      // Longitude runs from -180 to 180 degrees, so the middle of the texture (u = 0.5) lies
      // towards +z and the seam towards -z.
      const float lon = (u - 0.5f) * glm::two_pi<float>();
      const glm::vec3 dir(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
      vertices.push_back(dir * radius);
      normals.push_back(-dir);
      uv.emplace_back(u, v);
    }
  }
  // Row r runs from latitude -90 (r = 0) upwards, column c eastwards; from inside, the
  // quad's top-left, top-right, bottom-left and bottom-right corners wind clockwise as
  // (tl, tr, bl) and (tr, br, bl).
  std::vector<uint32_t> indices;
  indices.reserve(static_cast<size_t>(columns * rows * 6));
  const auto stride = static_cast<uint32_t>(columns + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rows); ++r) {
    for (uint32_t c = 0; c < static_cast<uint32_t>(columns); ++c) {
      // With 4 columns the stride is 5, so row 1, column 2 gives bl = 7, br = 8, tl = 12 and tr =
      // 13.
      const uint32_t bl = r * stride + c, br = bl + 1, tl = bl + stride, tr = tl + 1;
      indices.insert(indices.end(), {tl, tr, bl, tr, br, bl});
    }
  }
  auto mesh = std::make_shared<Mesh>("InsideOutSphere");
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(indices));
  return mesh;
}

std::shared_ptr<Mesh> MakeInsideOutCube(float halfSize) {
  // Corners of each face as seen from the centre: bottom-left, bottom-right, top-left,
  // top-right.
  using Face = std::array<glm::vec3, 4>;
  const std::array<Face, 6> faces = {{
      {{{1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {1, 1, -1}}},      // right
      {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}}},  // left
      {{{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}}},      // up
      {{{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}}},  // down
      {{{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}},      // front
      {{{1, -1, -1}, {-1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},  // back
  }};
  // In the same order as faces, since both are indexed by f.
  const std::array<glm::vec3, 6> inward = {{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
  // Follows the corner order of the faces: bottom-left, bottom-right, top-left, top-right.
  const std::array<glm::vec2, 4> corners = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
  std::vector<glm::vec3> vertices, normals;
  std::vector<glm::vec2> uv;
  auto mesh = std::make_shared<Mesh>("InsideOutCube");
  mesh->SetSubMeshCount(6);
  std::vector<std::vector<uint32_t>> triangles(6);
  for (size_t f = 0; f < faces.size(); ++f) {
    // Each face gets four vertices of its own, 24 in all, because corners shared between faces
    // would need different normals and uvs.
    const auto base = static_cast<uint32_t>(vertices.size());
    for (size_t k = 0; k < 4; ++k) {
      vertices.push_back(faces[f][k] * halfSize);
      normals.push_back(inward[f]);
      uv.push_back(corners[k]);
    }
    const uint32_t bl = base, br = base + 1, tl = base + 2, tr = base + 3;
    // The second face has base 4, so its indices are 6, 7, 4 and 7, 5, 4. They count from the
    // start of the whole vertex array, not from the face.
    triangles[f] = {tl, tr, bl, tr, br, bl};
  }
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUVs(std::move(uv));
  // The submesh number equals the face's place in the table: right, left, up, down, front, back.
  // Reordering the table changes which submesh each side belongs to.
  for (int f = 0; f < 6; ++f) mesh->SetTriangles(std::move(triangles[static_cast<size_t>(f)]), f);
  return mesh;
}

}  // namespace engine::render
