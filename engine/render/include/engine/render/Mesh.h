#pragma once
// A triangle mesh: positions, normals, texture coordinates, vertex colours and one index list
// per submesh. Shaders read the colour as a_Color (white for a mesh without colours).
//
// Contract:
// - Main thread only. The CPU arrays stay readable. The GPU copy is made by the first
//   camera that draws the mesh (binding it to that camera's renderer) and remade only after
//   a setter changed the mesh, so an unchanged mesh is never sent again.
// - Front faces are the triangles that the viewer sees clockwise (an inside-out mesh winds
//   its triangles clockwise as seen from inside).
// - A mesh draws only when normals, uvs and colours are empty or as long as the vertices and every
//   index is below the vertex count; otherwise it is skipped with one logged error.
// - Destroy() stops drawing the mesh at once and releases its GPU buffers at the
//   renderer's next EndFrame; DestroyImmediate() releases them now (both through the render
//   thread's queue, after the draws already queued). A mesh dropped without either keeps
//   its GPU buffers until Renderer::Shutdown(), which reports it.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

namespace detail {
class RendererCore;
struct MeshGpuData;
}  // namespace detail

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  void SetVertices(std::vector<glm::vec3> vertices);
  const std::vector<glm::vec3>& normals() const { return normals_; }
  void SetNormals(std::vector<glm::vec3> normals);
  const std::vector<glm::vec2>& uv() const { return uv_; }
  void SetUVs(std::vector<glm::vec2> uv);
  const std::vector<glm::vec4>& colors() const { return colors_; }
  void SetColors(std::vector<glm::vec4> colors);

  int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
  // Grows with empty submeshes or drops the last ones.
  void SetSubMeshCount(int count);
  // Triangle indices (three per triangle) of a submesh; a submesh past the count grows it.
  void SetTriangles(std::vector<uint32_t> indices, int submesh = 0);
  const std::vector<uint32_t>& triangles(int submesh = 0) const;

  // Area-weighted vertex normals from the triangles, pointing to the side the triangles
  // face (towards a viewer who sees them clockwise).
  void RecalculateNormals();
  // Drops every array and submesh.
  void Clear();

  // Centre of the vertices' bounding box (object space).
  glm::vec3 BoundsCenter() const { return boundsCenter_; }

  bool IsAlive() const { return alive_; }
  void Destroy();
  void DestroyImmediate();

  // Renderer side: the GPU handle (0 before the first draw), the changes counter, and the
  // arrays packed for upload (nullptr when the mesh cannot be drawn).
  uint32_t GpuHandleFor(const std::shared_ptr<detail::RendererCore>& core);
  uint64_t Version() const { return version_; }
  std::shared_ptr<const detail::MeshGpuData> PackForUpload();
  uint64_t uploadedVersion = 0;

 private:
  void Changed();

  std::string name_;
  std::vector<glm::vec3> vertices_;
  std::vector<glm::vec3> normals_;
  std::vector<glm::vec2> uv_;
  std::vector<glm::vec4> colors_;
  std::vector<std::vector<uint32_t>> submeshes_{1};
  glm::vec3 boundsCenter_{0.0f};
  uint64_t version_ = 1;
  bool alive_ = true;
  bool reportedInvalid_ = false;
  std::weak_ptr<detail::RendererCore> core_;
  uint32_t handle_ = 0;
};

}  // namespace engine::render
