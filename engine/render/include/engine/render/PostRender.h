#pragma once
// Drawing after a camera: components on a camera's object that implement IPostRender get
// OnPostRender each time that camera draws (main thread, while its frame is gathered). What
// they draw there is a list of screen quads with a material in a [0, 1] x [0, 1]
// orthographic space (x to the right, y up, over the camera's whole viewport; depth only
// orders nothing, quads are drawn in call order without depth test or culling), drawn
// after the camera's meshes in every viewport (each eye in VR). The material's values are
// taken when DrawQuad is called.
#include <glm/glm.hpp>
#include <vector>

#include "engine/render/Material.h"

namespace engine::render {

struct ScreenQuad {
  const Material* material = nullptr;  // valid during OnPostRender only
  glm::vec2 min{0.0f}, max{1.0f};
  float depth = 0.0f;
  glm::vec2 uvMin{0.0f}, uvMax{1.0f};
};

class PostRenderContext {
 public:
  void DrawQuad(const Material& material, glm::vec2 min, glm::vec2 max, float depth, glm::vec2 uvMin = {0, 0},
                glm::vec2 uvMax = {1, 1});
  const std::vector<ScreenQuad>& quads() const { return quads_; }

 private:
  std::vector<ScreenQuad> quads_;
};

class IPostRender {
 public:
  virtual ~IPostRender() = default;
  virtual void OnPostRender(PostRenderContext& context) = 0;
};

}  // namespace engine::render
