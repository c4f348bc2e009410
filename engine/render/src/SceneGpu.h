#pragma once
// The renderer's side of scene drawing: mesh buffers, shader programs and the execution of
// one frame's camera passes. The main thread gathers a ScenePacket (RenderScene) and posts
// it; the render thread uploads the changed meshes and draws the passes in order.
//
// Meshes: the main thread allocates handles and asks for releases; the GL buffers live in
// a render-thread table. Programs: one per shader and variant, compiled on first use, with
// their uniform locations and texture units looked up once at link time.
#include <GLES3/gl3.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Shader.h"

namespace engine::render::detail {

class RendererCore;

struct MeshGpuData {
  // Per vertex: position (3), normal (3), uv (2), colour (4).
  static constexpr size_t kFloatsPerVertex = 12;
  std::vector<float> interleaved;
  std::vector<uint32_t> indices;
  // Per submesh: first index and index count.
  std::vector<std::pair<uint32_t, uint32_t>> submeshes;
};

struct MeshUpload {
  uint32_t handle = 0;
  std::shared_ptr<const MeshGpuData> data;
};

struct MaterialPacket {
  std::shared_ptr<const Shader> shader;
  uint32_t variant = 0;
  // Per declared property: the float (x) or colour, or for a texture its scale and offset.
  std::vector<glm::vec4> values;
  // Per declared property: the texture handle (0: the default); unused for non-textures.
  std::vector<uint32_t> textures;
};

struct DrawCommand {
  uint32_t mesh = 0;
  int submesh = 0;
  int material = 0;  // index into ScenePacket::materials
  glm::mat4 model{1.0f};
};

// A screen quad drawn after a pass's meshes, corners in [0, 1] of the viewport.
struct OverlayQuad {
  int material = 0;  // index into ScenePacket::materials
  glm::vec2 min{0.0f}, max{1.0f};
  float depth = 0.0f;
  glm::vec2 uvMin{0.0f}, uvMax{1.0f};
};

struct CameraPass {
  uint32_t target = 0;  // render texture handle, 0: the frame
  int x = 0, y = 0, width = 0, height = 0;
  CameraClearFlags clear = CameraClearFlags::SolidColor;
  glm::vec4 clearColor{0.0f};
  glm::mat4 viewProjection{1.0f};
  std::vector<DrawCommand> draws;
  std::vector<OverlayQuad> overlays;
};

struct ScenePacket {
  std::vector<MeshUpload> uploads;
  std::vector<MaterialPacket> materials;
  std::vector<CameraPass> passes;
};

class SceneGpu {
 public:
  explicit SceneGpu(RendererCore& core) : core_(core) {}
  ~SceneGpu();

  // Main thread.
  uint32_t NewMesh(std::string label);
  // Released at the next EndFrame (TakeDeferredReleases), or queued now.
  void DeferMeshRelease(uint32_t handle);
  void QueueMeshRelease(uint32_t handle);
  std::vector<uint32_t> TakeDeferredReleases();
  size_t LiveMeshCount() const;

  // Render thread.
  void DrawOnRenderThread(const ScenePacket& packet);
  void ReleaseMeshOnRenderThread(uint32_t handle);
  // Deletes everything (GL calls only with a context) and reports meshes never released.
  void ShutdownOnRenderThread(bool hasContext);

 private:
  struct GpuMesh {
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    std::vector<std::pair<uint32_t, uint32_t>> submeshes;
  };
  struct Program {
    GLuint program = 0;
    bool failed = false;
    GLint objectToWorld = -1, matrixVP = -1;
    std::vector<GLint> valueLocations;  // per property: value, or the texture's _ST
    std::vector<int> units;             // per property: texture unit, -1 for values
  };

  void UploadOnRenderThread(const MeshUpload& upload);
  Program& ProgramFor(const Shader& shader, uint32_t variant);
  GLuint DefaultTexture(render::DefaultTexture which);
  void ApplyState(const ShaderDesc& desc);
  void SetMaterialValues(const Program& program, const MaterialPacket& material);
  void DrawOverlays(const ScenePacket& packet, const CameraPass& pass);

  RendererCore& core_;

  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, std::string> liveMeshes_;  // handle -> label
  std::vector<uint32_t> deferred_;
  uint32_t nextMesh_ = 1;

  // Render thread only.
  std::unordered_map<uint32_t, GpuMesh> meshes_;
  std::map<std::pair<const Shader*, uint32_t>, Program> programs_;
  GLuint white_ = 0, black_ = 0;
  GLuint overlayArray_ = 0, overlayBuffer_ = 0;
};

}  // namespace engine::render::detail
