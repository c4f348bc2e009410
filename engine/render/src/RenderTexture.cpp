/*
 * Takes a handle on the calling thread and leaves the GL work to the render thread's queue;
 * reading back waits for that queue.
 */
#include "engine/render/RenderTexture.h"

#include "RendererCore.h"
#include "engine/Log.h"

namespace engine::render {

RenderTexture::RenderTexture(int width, int height, int depthBits, Renderer* renderer)
    : Texture(width, height, false, renderer), depthBits_(depthBits) {
  sampler_.wrap = TextureWrapMode::Clamp;
  auto core = LockCore();
  if (!core) {
    Log::Error("RenderTexture without a renderer");
    return;
  }
  record_->handle = core->NewHandle("RenderTexture");
  core->QueueRenderTarget(record_->handle, width, height, depthBits);
  // Queued after the target: the sampler goes onto the texture name which that creation stores.
  core->QueueSampler(record_->handle, sampler_, false);
}

image::Image RenderTexture::ReadPixels() const {
  auto core = LockCore();
  if (!core || !record_->handle) return {};
  return core->ReadTarget(record_->handle);
}

}  // namespace engine::render
