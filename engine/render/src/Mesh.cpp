/*
 * Keeps a mesh's arrays on the CPU and packs them into one interleaved buffer for the renderer.
 * Changes to the arrays raise a version number, which can be compared with the uploaded version to
 * spot stale GPU data. GpuHandleFor ties the mesh to one renderer core, and either destroy method
 * hands the GPU copy back to that core. Array lengths are not checked when set, only in
 * PackForUpload, so arrays may be replaced one at a time.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "RendererCore.h"
#include "SceneGpu.h"
#include "engine/Log.h"

namespace engine::render {

void Mesh::Changed() { ++version_; }

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
  vertices_ = std::move(vertices);
  if (vertices_.empty()) {
    boundsCenter_ = glm::vec3(0.0f);
  } else {
    // The centre is the middle of the bounding box, not the average of the points: x values 0, 0
    // and 6 give 3, not 2.
    glm::vec3 lo = vertices_.front(), hi = vertices_.front();
    for (const glm::vec3& v : vertices_) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    boundsCenter_ = (lo + hi) * 0.5f;
  }
  Changed();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
  normals_ = std::move(normals);
  Changed();
}

void Mesh::SetUVs(std::vector<glm::vec2> uv) {
  uv_ = std::move(uv);
  Changed();
}

void Mesh::SetColors(std::vector<glm::vec4> colors) {
  colors_ = std::move(colors);
  Changed();
}

void Mesh::SetSubMeshCount(int count) {
  submeshes_.resize(static_cast<size_t>(std::max(count, 0)));
  Changed();
}

void Mesh::SetTriangles(std::vector<uint32_t> indices, int submesh) {
  if (submesh < 0) return;
  // Writing past the end adds submeshes, and those skipped over stay empty.
  if (submesh >= subMeshCount()) submeshes_.resize(static_cast<size_t>(submesh) + 1);
  submeshes_[static_cast<size_t>(submesh)] = std::move(indices);
  Changed();
}

const std::vector<uint32_t>& Mesh::triangles(int submesh) const {
  // Gives an out-of-range request something lasting to refer to, since the result is a reference.
  static const std::vector<uint32_t> none;
  if (submesh < 0 || submesh >= subMeshCount()) return none;
  return submeshes_[static_cast<size_t>(submesh)];
}

void Mesh::RecalculateNormals() {
  std::vector<glm::vec3> normals(vertices_.size(), glm::vec3(0.0f));
  for (const auto& indices : submeshes_) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
      // Triangles that point outside the vertex array are skipped, which avoids reading past its
      // end.
      if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
      // For a triangle the viewer sees clockwise this points towards the viewer.
      const glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      // The cross product is not normalised, and its length is twice the triangle's area, so
      // larger triangles weigh more in a shared vertex's normal.
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  }
  for (glm::vec3& n : normals) {
    const float length = glm::length(n);
    // A vertex without any usable triangle keeps a zero normal, which avoids dividing by zero.
    n = length > 0.0f ? n / length : glm::vec3(0.0f);
  }
  normals_ = std::move(normals);
  Changed();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  // One empty submesh remains, so submesh 0 still exists after clearing.
  submeshes_.assign(1, {});
  boundsCenter_ = glm::vec3(0.0f);
  Changed();
}

// Returns 0 for a destroyed mesh, a null core, or a core other than the one the mesh is bound to
// while that one lives.
uint32_t Mesh::GpuHandleFor(const std::shared_ptr<detail::RendererCore>& core) {
  if (!alive_ || !core) return 0;
  auto bound = core_.lock();
  // Either the first use or the old core is gone. The new handle has no data yet, so the uploaded
  // version goes back to 0.
  if (!bound) {
    core_ = core;
    handle_ = core->Scene().NewMesh(name_);
    uploadedVersion = 0;
    return handle_;
  }
  return bound == core ? handle_ : 0;
}

// Returns null when an optional array is neither empty nor as long as the vertices, when a submesh
// is not made of whole triangles, or when an index is out of range.
std::shared_ptr<const detail::MeshGpuData> Mesh::PackForUpload() {
  const size_t count = vertices_.size();
  bool valid = (normals_.empty() || normals_.size() == count) && (uv_.empty() || uv_.size() == count) &&
               (colors_.empty() || colors_.size() == count);
  for (const auto& indices : submeshes_) {
    if (!valid) break;
    valid = indices.size() % 3 == 0 &&
            std::all_of(indices.begin(), indices.end(), [count](uint32_t i) { return i < count; });
  }
  if (!valid) {
    // Logged once per run of invalid states; the next valid pack arms the message again.
    if (!reportedInvalid_) Log::Error("mesh \"" + name_ + "\" is not drawn: its arrays do not match");
    reportedInvalid_ = true;
    return nullptr;
  }
  reportedInvalid_ = false;
  auto data = std::make_shared<detail::MeshGpuData>();
  constexpr size_t n = detail::MeshGpuData::kFloatsPerVertex;
  data->interleaved.resize(count * n, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    // Layout per vertex: position in 0-2, normal in 3-5, uv in 6-7, colour in 8-11. Absent normals
    // and uvs stay zero, and absent colours become white so that multiplying by them changes
    // nothing.
    float* v = &data->interleaved[i * n];
    v[0] = vertices_[i].x, v[1] = vertices_[i].y, v[2] = vertices_[i].z;
    if (!normals_.empty()) v[3] = normals_[i].x, v[4] = normals_[i].y, v[5] = normals_[i].z;
    if (!uv_.empty()) v[6] = uv_[i].x, v[7] = uv_[i].y;
    const glm::vec4 c = colors_.empty() ? glm::vec4(1.0f) : colors_[i];
    v[8] = c.x, v[9] = c.y, v[10] = c.z, v[11] = c.w;
  }
  for (const auto& indices : submeshes_) {
    // Each submesh is stored as its first index and its count: submeshes of 6 and 3 indices give
    // (0, 6) and (6, 3).
    data->submeshes.emplace_back(static_cast<uint32_t>(data->indices.size()), static_cast<uint32_t>(indices.size()));
    data->indices.insert(data->indices.end(), indices.begin(), indices.end());
  }
  return data;
}

// Clearing alive_ first makes a repeated call do nothing and stops GpuHandleFor from creating a
// new handle. If the core is already gone, there is nothing to hand back.
void Mesh::Destroy() {
  if (!alive_) return;
  alive_ = false;
  if (auto core = core_.lock(); core && handle_) core->Scene().DeferMeshRelease(handle_);
  handle_ = 0;
}

// Same steps as Destroy, but the handle goes to QueueMeshRelease instead of DeferMeshRelease.
void Mesh::DestroyImmediate() {
  if (!alive_) return;
  alive_ = false;
  if (auto core = core_.lock(); core && handle_) core->Scene().QueueMeshRelease(handle_);
  handle_ = 0;
}

}  // namespace engine::render
