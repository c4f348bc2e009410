#pragma once
// An offscreen colour target (RGBA8 texture with an optional depth buffer) that can be
// drawn into and sampled like any texture. Main thread only; the GPU objects are made at
// construction (queued, starting the renderer) and released by Destroy()/DestroyImmediate().
#include "engine/image/Image.h"
#include "engine/render/Texture.h"

namespace engine::render {

class RenderTexture final : public Texture {
 public:
  // depthBits: 0, 16 or 24.
  RenderTexture(int width, int height, int depthBits = 24, Renderer* renderer = nullptr);

  int DepthBits() const { return depthBits_; }
  // The pixels after the work queued so far: RGBA, top row first. Blocking. Empty when the
  // texture has no GPU object (destroyed, or no renderer).
  image::Image ReadPixels() const;

 private:
  int depthBits_;
};

}  // namespace engine::render
