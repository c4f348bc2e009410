/*
 * Gives callers one front to the shared core, which decides what runs at once and what is queued
 * for the render thread. Textures are turned into their numeric handles here, with 0 standing for
 * the frame itself. Saving a frame reads the picture back, which waits for the render thread, and
 * then encodes it on the calling thread. The current-renderer pointer follows the newest renderer
 * and is cleared when that one is destroyed.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "RendererCore.h"
#include "SceneGpu.h"
#include "engine/image/Codec.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SystemInfo.h"

namespace engine::render {
namespace {
std::atomic<Renderer*> g_current{nullptr};
}

namespace {
std::atomic<uint64_t> g_serial{0};
}  // namespace

Renderer::Renderer(RendererConfig config)
    : core_(std::make_shared<detail::RendererCore>(std::move(config))), serial_(++g_serial) {
  g_current.store(this);
}

Renderer::~Renderer() {
  Renderer* self = this;
  // Clears the pointer only if it still names this renderer, so destroying an older one leaves a
  // newer one current.
  g_current.compare_exchange_strong(self, nullptr);
  Shutdown();
}

Renderer* Renderer::Current() { return g_current.load(); }

const RendererConfig& Renderer::Config() const { return core_->Config(); }
bool Renderer::ResizeFrame(int width, int height) { return core_->ResizeFrame(width, height); }
bool Renderer::Start() { return core_->Start(); }
bool Renderer::IsStarted() const { return core_->IsStarted(); }
void Renderer::Shutdown() { core_->Shutdown(); }
bool Renderer::Post(std::function<void()> work) { return core_->Post(std::move(work)); }
void Renderer::Flush() { core_->Flush(); }
bool Renderer::IsRenderThread() const { return core_->IsRenderThread(); }
void Renderer::IssuePluginEvent(PluginEventFn fn, int eventId) { core_->IssuePluginEvent(fn, eventId); }
void Renderer::EndFrame() { core_->EndFrame(); }
uint64_t Renderer::PresentedFrames() const { return core_->PresentedFrames(); }

void Renderer::Clear(float r, float g, float b, float a, RenderTexture* target) {
  // A target without a handle must stop here: its 0 would reach the core as the frame, and the
  // frame would be cleared instead.
  if (target && !target->GpuHandle()) return;
  core_->QueueClear(r, g, b, a, target ? target->GpuHandle() : 0);
}

void Renderer::Blit(const Texture& src, RenderTexture* target) {
  if (!src.GpuHandle() || (target && !target->GpuHandle())) return;
  core_->QueueBlit(src.GpuHandle(), target ? target->GpuHandle() : 0);
}

image::Image Renderer::ReadFrame() { return core_->ReadTarget(0); }

std::string Renderer::SaveFramePng(const std::string& path) {
  image::Image frame = ReadFrame();
  if (frame.Empty()) return "no frame to save";
  return image::WritePngFile(path, frame);
}

std::string Renderer::SaveFrame(const std::string& path) {
  std::string lower = path;
  // Only the copy used for the suffix test is lowered; the file keeps the caller's spelling. The
  // unsigned char matters, as tolower is undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool jpeg = lower.ends_with(".jpg") || lower.ends_with(".jpeg");
  if (!jpeg) return SaveFramePng(path);
  image::Image frame = ReadFrame();
  if (frame.Empty()) return "no frame to save";
  return image::WriteJpegFile(path, frame, 90);
}

int Renderer::MaxRenderTargetSize() { return core_->MaxRenderTargetSize(); }

int Renderer::MaxTextureSize() {
  // A nonzero override answers without starting the render thread, which the core's own answer
  // needs.
  if (int size = MaxTextureSizeOverride()) return size;
  return core_->MaxTextureSize();
}

size_t Renderer::LiveHandleCount() const { return core_->LiveHandleCount(); }
size_t Renderer::LiveMeshCount() const { return core_->Scene().LiveMeshCount(); }
SDL_Window* Renderer::Window() const { return core_->Window(); }

uint32_t Renderer::GlTextureOnRenderThread(const Texture& texture) const {
  ENGINE_ASSERT_RENDER_THREAD(*core_);
  return core_->GlName(texture.GpuHandle());
}

uint32_t Renderer::FrameFramebufferOnRenderThread() const {
  ENGINE_ASSERT_RENDER_THREAD(*core_);
  return core_->FrameFramebufferOnRenderThread();
}

uint32_t Renderer::AdoptPassObjects(std::string label, uint32_t program, uint32_t vertexArray) {
  ENGINE_ASSERT_RENDER_THREAD(*core_);
  return core_->AdoptPassObjects(std::move(label), program, vertexArray);
}

// Pass objects share the handle table with textures, so the same queued release deletes their
// program and vertex array.
void Renderer::ReleasePassObjects(uint32_t handle) { core_->QueueRelease(handle); }

}  // namespace engine::render
