#pragma once
// The GL renderer: one render thread that owns an OpenGL ES 3 context and executes, in
// order, the work the main thread queues for it.
//
// Contract:
// - Lazy: constructing a Renderer touches no GL and starts no thread. The thread and the
//   context come up on the first call that needs them (an upload, a draw, a query, a
//   plug-in event at EndFrame) or on Start(). Pure-logic code that only creates CPU
//   textures and calls EndFrame never reaches GL.
// - Headless (default): a surfaceless EGL context (Mesa's EGL_MESA_platform_surfaceless,
//   else the device platform) drawing into an offscreen frame of Config().width x height.
//   Windowed: an SDL2 window (created on the thread that starts the renderer, which must
//   be the main thread) with a GLES 3 context on the render thread; the frame is drawn
//   offscreen as well and scaled into the window at present.
// - Threads: everything below is for the main thread unless its name ends in
//   "OnRenderThread" (checked by a debug assert). Work runs on the render thread in the
//   order it was queued; a throwing work item is logged and skipped.
// - Frame: the engine calls EndFrame() once per frame after its deferred destroys. It
//   releases the textures whose Destroy() was called during the frame, then runs the
//   plug-in events issued during the frame in order, then presents. It returns once the
//   previous frame has been presented, so the main thread runs at most one frame ahead.
// - GPU resources are handles owned by the renderer: a texture's GL objects are released
//   on the render thread when the texture is destroyed, never by a C++ destructor. Handles
//   still alive at Shutdown() are released then and reported in a warning.
// - Current(): the most recently constructed renderer while it lives (nullptr after it is
//   destroyed); textures made without naming a renderer belong to it. Several renderers in
//   one process are allowed but share nothing.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/image/Image.h"
#include "engine/render/RenderTypes.h"

struct SDL_Window;

namespace engine::render {

class RenderTexture;
class Texture;
namespace detail {
class RendererCore;
}

struct RendererConfig {
  bool headless = true;
  // Size of the frame in pixels (the window's initial size when windowed).
  int width = 540;
  int height = 960;
  std::string windowTitle = "viewer";
  // Windowed only: wait for the display's refresh at present.
  bool vsync = true;
};

class Renderer {
 public:
  explicit Renderer(RendererConfig config = {});
  ~Renderer();  // Shutdown()
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer* Current();

  const RendererConfig& Config() const;
  int Width() const { return Config().width; }
  int Height() const { return Config().height; }

  // Starts the render thread and creates the context now, waiting for both. False when no
  // context could be made (the error is logged; GL work is then skipped). Idempotent.
  bool Start();
  bool IsStarted() const;
  // Releases every GPU handle (reporting leaked ones), destroys the context and joins the
  // render thread. Work queued afterwards is dropped. Idempotent.
  void Shutdown();

  // Queues work for the render thread (starting it if needed). False after Shutdown().
  bool Post(std::function<void()> work);
  // Runs f on the render thread and waits for its result; exceptions reach the caller.
  // Called on the render thread itself, runs f inline.
  template <class F>
  auto RunBlocking(F&& f) -> std::invoke_result_t<F&>;
  // Waits until everything queued so far has run. No-op on the render thread and before
  // the thread was started.
  void Flush();
  bool IsRenderThread() const;

  // Queues a native plug-in event; it runs on the render thread at the next EndFrame(),
  // after that frame's releases, in the order issued, with the context current.
  void IssuePluginEvent(PluginEventFn fn, int eventId);
  void EndFrame();
  // Frames presented so far.
  uint64_t PresentedFrames() const;

  // Queued drawing. target nullptr: the frame.
  void Clear(float r, float g, float b, float a, RenderTexture* target = nullptr);
  // Draws src over the whole target (texture coordinate (0, 0) at the bottom left).
  void Blit(const Texture& src, RenderTexture* target = nullptr);
  // The frame as it stands after the work queued so far: RGBA, top row first. Blocking.
  image::Image ReadFrame();
  // ReadFrame() written as a PNG file; empty text on success, else the error.
  std::string SaveFramePng(const std::string& path);
  // ReadFrame() written as JPEG for a name ending in ".jpg" or ".jpeg" (any case), PNG
  // otherwise; empty text on success, else the error.
  std::string SaveFrame(const std::string& path);

  // GL_MAX_TEXTURE_SIZE (starts the renderer), unless SetMaxTextureSizeOverride is set.
  int MaxTextureSize();
  // The largest frame width or height the GL context can render (starts the renderer; 0
  // when no context could be made before the limits were read). A configured frame larger
  // than this makes Start fail.
  int MaxRenderTargetSize();
  // GPU handles (textures, render textures and draw passes' objects) not yet released.
  size_t LiveHandleCount() const;
  // Meshes with a GPU copy not yet released.
  size_t LiveMeshCount() const;

  // The frame takes a new size (the screen turned): work queued from now on draws into a
  // black frame of that size, and Width()/Height() answer it. False, and logged, for a
  // size the context cannot render; the frame then keeps its size.
  bool ResizeFrame(int width, int height);

  // Windowed: the SDL window once started; nullptr when headless.
  SDL_Window* Window() const;

  // Render thread only: the GL texture name behind a texture's handle (0 when none), and
  // the framebuffer that stands for the frame.
  uint32_t GlTextureOnRenderThread(const Texture& texture) const;
  uint32_t FrameFramebufferOnRenderThread() const;

  // The GL program and vertex array of a draw pass outside the scene (the UI), made on the
  // render thread: they join the handle table, so they are counted, reported when never
  // released, and deleted by ReleasePassObjects or when the renderer shuts down. Either may
  // be 0. AdoptPassObjects is for the render thread; ReleasePassObjects for any thread.
  uint32_t AdoptPassObjects(std::string label, uint32_t program, uint32_t vertexArray);
  void ReleasePassObjects(uint32_t handle);

  // Unique per renderer of the process: GL objects of one renderer mean nothing to another.
  uint64_t Serial() const { return serial_; }

  const std::shared_ptr<detail::RendererCore>& Core() const { return core_; }

 private:
  std::shared_ptr<detail::RendererCore> core_;
  uint64_t serial_;
};

template <class F>
auto Renderer::RunBlocking(F&& f) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (IsRenderThread()) return f();
  auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
  auto future = task->get_future();
  if (!Post([task] { (*task)(); })) throw std::runtime_error("renderer is shut down");
  return future.get();
}

}  // namespace engine::render
