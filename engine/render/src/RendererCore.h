#pragma once
// The renderer's shared state: the render thread with its queue, the GL context and the
// table of GPU handles. Textures hold it weakly, so a texture outliving its renderer only
// loses its GPU side.
//
// Handles: an id per GPU object set (a texture name, plus framebuffer and depth buffer for
// render textures). The table is guarded by a mutex: the main thread adds and looks up
// entries, the render thread fills in and deletes the GL objects.
#include <GLES3/gl3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "GlContext.h"
#include "engine/image/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#ifdef NDEBUG
#define ENGINE_ASSERT_RENDER_THREAD(core) ((void)0)
#else
#include <cassert>
#define ENGINE_ASSERT_RENDER_THREAD(core) assert((core).IsRenderThread() && "must run on the render thread")
#endif

namespace engine::render::detail {

// Main-thread view of a texture's life, shared with the renderer's deferred destroy list.
struct TextureRecord {
  uint32_t handle = 0;  // 0: nothing on the GPU
  bool alive = true;
  bool destroyPending = false;
};

struct UploadJob {
  int width = 0;
  int height = 0;
  TextureFormat format = TextureFormat::RGBA32;
  bool updateMipmaps = true;
  std::shared_ptr<const std::vector<uint8_t>> pixels;
  Texture::SamplerState sampler;
};

class BlitProgram;
class SceneGpu;

class RendererCore {
 public:
  explicit RendererCore(RendererConfig config);
  ~RendererCore();

  const RendererConfig& Config() const { return config_; }
  // Main thread: the frame's new size from the next queued work on (see Renderer).
  bool ResizeFrame(int width, int height);

  bool Start();
  bool IsStarted() const { return started_.load(); }
  void Shutdown();
  bool Post(std::function<void()> work);
  void Flush();
  bool IsRenderThread() const { return std::this_thread::get_id() == threadId_.load(); }

  void IssuePluginEvent(PluginEventFn fn, int eventId);
  void EndFrame();
  uint64_t PresentedFrames() const;
  int MaxTextureSize();
  int MaxRenderTargetSize();
  size_t LiveHandleCount() const;
  SDL_Window* Window() const { return window_; }

  // Handles (main thread).
  uint32_t NewHandle(std::string label);
  void SetLabel(uint32_t handle, std::string label);
  void QueueUpload(uint32_t handle, UploadJob job);
  void QueueSampler(uint32_t handle, const Texture::SamplerState& sampler, bool onlyExplicit);
  // Points the handle at a GL name made elsewhere; the name is never deleted here.
  void SetExternal(uint32_t handle, GLuint name, const Texture::SamplerState& sampler);
  void QueueRenderTarget(uint32_t handle, int width, int height, int depthBits);
  void QueueRelease(uint32_t handle);
  // A draw pass's program and vertex array as a handle (render thread).
  uint32_t AdoptPassObjects(std::string label, GLuint program, GLuint vertexArray);
  void DeferDestroy(std::shared_ptr<TextureRecord> record);
  // The GL name, waiting for a queued creation when there is one.
  GLuint WaitGlName(uint32_t handle);
  GLuint GlName(uint32_t handle) const;

  void QueueClear(float r, float g, float b, float a, uint32_t target);
  void QueueBlit(uint32_t source, uint32_t target);
  // target 0: the frame.
  image::Image ReadTarget(uint32_t target);

  GLuint FrameFramebufferOnRenderThread() const { return frameFbo_; }
  // Binds the framebuffer of target (0: frame); false when it has none.
  bool BindTargetOnRenderThread(uint32_t target, int& width, int& height);
  bool HasContextOnRenderThread() const { return hasContext_; }

  // Meshes, programs and camera passes.
  SceneGpu& Scene() { return *scene_; }

 private:
  struct Slot {
    std::string label;
    GLuint texture = 0;
    bool owned = true;
    GLuint framebuffer = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    bool mipChain = false;
    bool mipsValid = false;
    GLuint program = 0;  // a draw pass's
    GLuint vertexArray = 0;
  };
  static void DeleteGlObjects(const Slot& slot);

  void EnsureThread();
  void ThreadMain();
  bool CreateContextOnRenderThread();
  void AllocateFrameOnRenderThread(int width, int height);
  void DestroyContextOnRenderThread();
  void UploadOnRenderThread(uint32_t handle, const UploadJob& job);
  void ApplySamplerOnRenderThread(GLuint name, const Texture::SamplerState& sampler, bool onlyExplicit);
  void CreateRenderTargetOnRenderThread(uint32_t handle, int width, int height, int depthBits);
  void ReleaseOnRenderThread(uint32_t handle);

  RendererConfig config_;

  // Thread and queue.
  std::mutex startMutex_;
  std::atomic<bool> started_{false};
  std::atomic<bool> shutDown_{false};
  std::thread thread_;
  std::atomic<std::thread::id> threadId_{};
  std::promise<bool> contextPromise_;
  std::shared_future<bool> contextReady_;
  mutable std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<std::function<void()>> queue_;
  bool stopThread_ = false;

  // Frame.
  std::mutex frameMutex_;
  std::vector<std::pair<PluginEventFn, int>> pendingEvents_;
  std::vector<std::shared_ptr<TextureRecord>> pendingDestroys_;
  uint64_t submittedFrames_ = 0;
  mutable std::mutex presentMutex_;
  std::condition_variable presentCv_;
  uint64_t presentedFrames_ = 0;

  // Handles.
  mutable std::mutex slotsMutex_;
  std::unordered_map<uint32_t, Slot> slots_;
  uint32_t nextHandle_ = 1;

  // Render thread only.
  SDL_Window* window_ = nullptr;
  std::unique_ptr<GlContext> context_;
  bool hasContext_ = false;
  GLuint frameFbo_ = 0, frameColor_ = 0, frameDepth_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;
  std::unique_ptr<BlitProgram> blit_;
  std::unique_ptr<SceneGpu> scene_;
  bool anisotropic_ = false;
  float maxAnisotropy_ = 1.0f;
  bool mirrorClamp_ = false;
  std::atomic<int> maxTextureSize_{0};
  std::atomic<int> maxRenderTargetSize_{0};
};

}  // namespace engine::render::detail
