/*
 * Runs GL on one thread: callers post closures to a queue, which the render thread takes in order
 * until shutdown. Handles link both sides: a caller reserves a slot at once and queued work fills
 * in the GL names later, so a name reads as 0 until then. EndFrame hands over the gathered plugin
 * events and destroys, queues the present and holds the caller to one frame ahead. Separate
 * mutexes cover starting, the queue, gathered frame work, present counts and slots. The core's own
 * GL work first checks for a context, so after a failed start it does nothing.
 */
#include "RendererCore.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "BlitProgram.h"
#include "SceneGpu.h"
#include "engine/Limits.h"
#include "engine/Log.h"

namespace engine::render::detail {
namespace {

// From GL_EXT_texture_filter_anisotropic and GL_EXT_texture_mirror_clamp_to_edge.
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;
constexpr GLenum kMirrorClampToEdge = 0x8743;

// Up to this many pixels a texture's mip levels are made on the CPU: there the box filter
// takes microseconds, while the driver's mip pass can cost far more (a software driver
// compiles its blit shader on first use, tens of milliseconds that stall the frame).
constexpr int64_t kCpuMipPixels = 512 * 512;

// Levels 1 and below of the bound texture from `pixels` (level 0), each a 2x2 box of the one
// above, as glGenerateMipmap makes them.
void UploadCpuMipLevels(int width, int height, int channels, GLenum internal, GLenum format, const uint8_t* pixels) {
  // `above` holds the level made last and `level` the one being filled, and they swap each round.
  // A 5x2 picture gives 2x1, then 1x1, where the loop ends.
  std::vector<uint8_t> above(pixels, pixels + static_cast<size_t>(width) * height * channels), level;
  for (int index = 1; width > 1 || height > 1; ++index) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    level.resize(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
      // The clamp matters once a side is down to 1: with height 1 both rows are row 0, so it is
      // averaged with itself instead of reading past the end. With an odd side of 5, samples 0 to
      // 3 are used and the last is dropped.
      const uint8_t* row0 = above.data() + static_cast<size_t>(std::min(2 * y, height - 1)) * width * channels;
      const uint8_t* row1 = above.data() + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * width * channels;
      uint8_t* out = level.data() + static_cast<size_t>(y) * w * channels;
      for (int x = 0; x < w; ++x) {
        const size_t x0 = static_cast<size_t>(std::min(2 * x, width - 1)) * channels;
        const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * channels;
        // Adding 2 before dividing rounds to nearest: 10, 11, 11 and 11 sum to 43, and 45 / 4
        // gives 11 where plain division would give 10.
        for (int c = 0; c < channels; ++c)
          out[static_cast<size_t>(x) * channels + c] =
              static_cast<uint8_t>((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) / 4);
      }
    }
    glTexImage2D(GL_TEXTURE_2D, index, static_cast<GLint>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
    above.swap(level);
    width = w;
    height = h;
  }
}

std::string GlErrorText(GLenum error) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "GL error 0x%04x", static_cast<unsigned>(error));
  return buf;
}

}  // namespace

RendererCore::RendererCore(RendererConfig config)
    : config_(std::move(config)), scene_(std::make_unique<SceneGpu>(*this)) {}

RendererCore::~RendererCore() { Shutdown(); }

void RendererCore::EnsureThread() {
  // The first check keeps the common path free of the lock; the second is needed because another
  // thread may have started the renderer while this one waited. Once shut down, a renderer that
  // never started stays that way.
  if (started_.load()) return;
  std::lock_guard lock(startMutex_);
  if (started_.load() || shutDown_.load()) return;
  if (!config_.headless) {
    std::string error;
    window_ = CreateWindow(config_.windowTitle, config_.width, config_.height, error);
    // A missing window does not stop the thread from starting. Context creation then reports
    // failure through the promise, which is how Start learns of it.
    if (!window_) Log::Error("renderer: no window: " + error);
  }
  contextReady_ = contextPromise_.get_future().share();
  thread_ = std::thread([this] { ThreadMain(); });
  // Set last, so a caller that reads true without the lock finds contextReady_ already filled in.
  started_.store(true);
}

bool RendererCore::Start() {
  EnsureThread();
  if (!started_.load()) return false;
  // Blocks until the render thread has tried to make its context. The future is shared, so later
  // calls can ask again and get the same answer.
  return contextReady_.get();
}

void RendererCore::ThreadMain() {
  // Stored before any queued work runs, since IsRenderThread and the thread assertions compare
  // against it.
  threadId_.store(std::this_thread::get_id());
  // Fulfilled on failure too. The loop below runs on without a context, so flushes and frame waits
  // still complete.
  contextPromise_.set_value(CreateContextOnRenderThread());
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(queueMutex_);
      queueCv_.wait(lock, [this] { return !queue_.empty() || stopThread_; });
      // The wait ends with an empty queue only when a stop was asked for. Work accepted before the
      // stop is therefore still run before the thread leaves.
      if (queue_.empty()) break;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // An exception leaving the thread function would end the whole process, so a failing piece of
    // work is logged and the next one runs.
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("renderer: render-thread work failed: ") + e.what());
    } catch (...) {
      Log::Error("renderer: render-thread work failed");
    }
  }
  // Must happen on this thread, where the context is current, and after the queue has drained, so
  // queued releases are not counted as leaks.
  DestroyContextOnRenderThread();
}

bool RendererCore::Post(std::function<void()> work) {
  EnsureThread();
  {
    std::lock_guard lock(queueMutex_);
    // Checked under the lock that Shutdown sets the flag with: work is either refused here or
    // queued in time to be run. True means queued, not done.
    if (stopThread_ || !started_.load()) return false;
    queue_.push_back(std::move(work));
  }
  queueCv_.notify_one();
  return true;
}

void RendererCore::Flush() {
  // Waiting on the render thread would wait for a marker that this same thread has to run.
  if (!started_.load() || IsRenderThread()) return;
  // The queue is first in, first out, so when this marker runs, all work queued before it has
  // finished. The promise is shared because std::function needs a copyable callable and a promise
  // can only be moved.
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  {
    std::lock_guard lock(queueMutex_);
    if (stopThread_) return;
    queue_.push_back([done] { done->set_value(); });
  }
  queueCv_.notify_one();
  future.wait();
}

void RendererCore::Shutdown() {
  std::lock_guard lock(startMutex_);
  if (shutDown_.load()) return;
  if (started_.load()) {
    {
      std::lock_guard queueLock(queueMutex_);
      stopThread_ = true;
    }
    queueCv_.notify_one();
    // The join waits for the remaining queue and the end of the GL context, which must be gone
    // before its window is destroyed.
    thread_.join();
    DestroyWindow(window_);
    window_ = nullptr;
  } else {
    std::lock_guard queueLock(queueMutex_);
    stopThread_ = true;
  }
  shutDown_.store(true);
  {
    std::lock_guard presentLock(presentMutex_);
    // Makes the wait condition in EndFrame true, so a caller blocked there is let go.
    presentedFrames_ = submittedFrames_;
  }
  presentCv_.notify_all();
}

void RendererCore::IssuePluginEvent(PluginEventFn fn, int eventId) {
  if (!fn) return;
  // Events are gathered rather than posted, so they run after the work that was posted earlier in
  // the frame.
  std::lock_guard lock(frameMutex_);
  pendingEvents_.emplace_back(fn, eventId);
}

void RendererCore::EndFrame() {
#ifndef NDEBUG
  assert(!IsRenderThread() && "EndFrame on the render thread would wait for itself");
#endif
  std::vector<std::pair<PluginEventFn, int>> events;
  std::vector<std::shared_ptr<TextureRecord>> destroys;
  {
    // Swapping the lists out keeps the lock short; what other threads add from now on belongs to
    // the next frame.
    std::lock_guard lock(frameMutex_);
    events.swap(pendingEvents_);
    destroys.swap(pendingDestroys_);
  }
  // Textures are let go only here, behind the draws posted during the frame, so those draws still
  // find their handles.
  for (auto& record : destroys) {
    record->alive = false;
    record->destroyPending = false;
    if (record->handle) QueueRelease(record->handle);
    // Zero tells the texture's side that nothing is left on the GPU; the queued release carries
    // its own copy of the handle.
    record->handle = 0;
  }
  for (uint32_t mesh : scene_->TakeDeferredReleases()) scene_->QueueMeshRelease(mesh);
  for (auto [fn, id] : events) {
    Post([fn = fn, id = id] { fn(id); });
  }
  // Without a running thread no present would ever be counted, and the wait below could not end.
  if (!started_.load() || shutDown_.load()) return;
  uint64_t frame;
  {
    std::lock_guard lock(presentMutex_);
    frame = ++submittedFrames_;
  }
  Post([this] {
    // Only the present depends on a context. The count below goes up either way, or EndFrame would
    // wait for good after a failed start.
    if (hasContext_) context_->Present(frameFbo_, frameWidth_, frameHeight_);
    {
      std::lock_guard lock(presentMutex_);
      ++presentedFrames_;
    }
    presentCv_.notify_all();
  });
  std::unique_lock lock(presentMutex_);
  // Lets the caller run one frame ahead: frame 1 passes at once (0 + 1 >= 1), while frame 5 waits
  // until 4 have been presented.
  presentCv_.wait(lock, [&] { return presentedFrames_ + 1 >= frame; });
}

uint64_t RendererCore::PresentedFrames() const {
  std::lock_guard lock(presentMutex_);
  return presentedFrames_;
}

int RendererCore::MaxTextureSize() {
  if (!Start()) {
    Log::Error("renderer: no GL context for the largest texture size; answering 2048");
    return 2048;
  }
  return maxTextureSize_.load();
}

int RendererCore::MaxRenderTargetSize() {
  // The result is not checked: a start refused for too large a frame has already stored the real
  // limit. Without any context the answer stays 0.
  Start();
  return maxRenderTargetSize_.load();
}

size_t RendererCore::LiveHandleCount() const {
  std::lock_guard lock(slotsMutex_);
  // Counts render textures and adopted pass objects too. An entry counts from the moment its
  // handle is reserved until its release has run on the render thread.
  return slots_.size();
}

bool RendererCore::CreateContextOnRenderThread() {
  std::string error;
  if (config_.headless) {
    context_ = CreateHeadlessContext(error);
  } else if (window_) {
    context_ = CreateWindowContext(window_, config_.vsync, error);
  } else {
    return false;  // the missing window was logged when it failed
  }
  if (!context_) {
    Log::Error("renderer: no GL context: " + error);
    return false;
  }
  hasContext_ = true;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  maxTextureSize_.store(maxSize);
  // The decoders refuse pictures larger than the device could show.
  limits::SetDeviceTextureSide(maxSize);
  GLint extensionCount = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensionCount);
  for (GLint i = 0; i < extensionCount; ++i) {
    const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (!name) continue;
    if (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0) anisotropic_ = true;
    if (std::strcmp(name, "GL_EXT_texture_mirror_clamp_to_edge") == 0) mirrorClamp_ = true;
  }
  if (anisotropic_) glGetFloatv(kMaxTextureMaxAnisotropy, &maxAnisotropy_);
  if (mirrorClamp_) {
    // Some drivers list the extension but refuse the mode for GLES contexts.
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glBindTexture(GL_TEXTURE_2D, probe);
    // Empties the error queue first, since an older error would otherwise be taken for a refusal
    // of the probed mode.
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kMirrorClampToEdge);
    mirrorClamp_ = glGetError() == GL_NO_ERROR;
    glDeleteTextures(1, &probe);
  }
  // Rows are tightly packed. An RGB picture 3 pixels wide has 9 bytes a row, and the default
  // alignment of 4 would step 12.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  // The frame is a render buffer that is also the viewport: it can be no larger than both.
  GLint renderbufferSize = 0, viewportDims[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportDims);
  const int largest = std::min({static_cast<int>(renderbufferSize), static_cast<int>(viewportDims[0]),
                                static_cast<int>(viewportDims[1])});
  maxRenderTargetSize_.store(largest);
  if (config_.width > largest || config_.height > largest) {
    Log::Error("renderer: a frame of " + std::to_string(config_.width) + "x" + std::to_string(config_.height) +
               " is larger than the largest render target (" + std::to_string(largest) + ")");
    // Dropping the context also turns later GL work into no-ops, as that work tests hasContext_.
    context_.reset();
    hasContext_ = false;
    return false;
  }

  // The names are made once. A resize gives the same objects new storage, so frameFbo_ stays valid
  // for those who hold it.
  glGenRenderbuffers(1, &frameColor_);
  glGenRenderbuffers(1, &frameDepth_);
  glGenFramebuffers(1, &frameFbo_);
  AllocateFrameOnRenderThread(config_.width, config_.height);

  blit_ = std::make_unique<BlitProgram>(error);
  // A failed blit program does not fail the start: clears and uploads still work, and QueueBlit
  // returns early.
  if (!blit_->Valid()) Log::Error("renderer: " + error);
  Log::Info(std::string("renderer: ") + context_->Kind() + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

void RendererCore::AllocateFrameOnRenderThread(int width, int height) {
  glBindRenderbuffer(GL_RENDERBUFFER, frameColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("renderer: the frame buffer of " + std::to_string(width) + "x" + std::to_string(height) +
               " is incomplete");
  frameWidth_ = width;
  frameHeight_ = height;
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  // New storage has undefined contents, so the frame starts as opaque black after a start and
  // after each resize.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

bool RendererCore::ResizeFrame(int width, int height) {
  if (width < 1 || height < 1) return false;
  // A limit of 0 means no context has measured it yet, so the size cannot be judged here.
  if (int largest = maxRenderTargetSize_.load(); largest > 0 && (width > largest || height > largest)) {
    Log::Error("renderer: a frame of " + std::to_string(width) + "x" + std::to_string(height) +
               " is larger than the largest render target (" + std::to_string(largest) + ")");
    return false;
  }
  config_.width = width;
  config_.height = height;
  // The size changes in queue order: draws posted earlier still go to the old frame and later ones
  // to the new.
  Post([this, width, height] {
    if (hasContext_) AllocateFrameOnRenderThread(width, height);
  });
  return true;
}

void RendererCore::DestroyContextOnRenderThread() {
  std::vector<Slot> leaked;
  {
    std::lock_guard lock(slotsMutex_);
    // Whatever is still in the table was never released. It is moved out so that the GL deletes
    // below run without the lock, and lookups answer 0 from here on.
    for (auto& [handle, slot] : slots_) leaked.push_back(std::move(slot));
    slots_.clear();
  }
  if (!leaked.empty()) {
    std::string names;
    for (size_t i = 0; i < leaked.size() && i < 10; ++i) {
      names += (i ? ", " : "") + (leaked[i].label.empty() ? std::string("(unnamed)") : leaked[i].label);
    }
    // At most ten labels are listed: twelve leaks give ten names and the dots, while the number in
    // the message stays twelve.
    if (leaked.size() > 10) names += ", ...";
    Log::Warning("renderer: " + std::to_string(leaked.size()) + " GPU texture handle(s) never released: " + names);
  }
  // Called without a context as well, with the flag telling the scene whether GL may still be
  // used.
  scene_->ShutdownOnRenderThread(hasContext_);
  if (!hasContext_) return;
  for (const Slot& slot : leaked) DeleteGlObjects(slot);
  // GL objects go before the context, since deleting them needs it to be current.
  blit_.reset();
  glDeleteFramebuffers(1, &frameFbo_);
  glDeleteRenderbuffers(1, &frameColor_);
  glDeleteRenderbuffers(1, &frameDepth_);
  context_.reset();
  hasContext_ = false;
}

uint32_t RendererCore::NewHandle(std::string label) {
  std::lock_guard lock(slotsMutex_);
  // Numbers start at 1 because 0 is taken: it means the frame as a target and nothing on the GPU
  // in a texture record.
  uint32_t handle = nextHandle_++;
  slots_[handle].label = std::move(label);
  return handle;
}

void RendererCore::SetLabel(uint32_t handle, std::string label) {
  std::lock_guard lock(slotsMutex_);
  // Uses find because indexing would bring a released handle back as an empty slot.
  auto it = slots_.find(handle);
  if (it != slots_.end()) it->second.label = std::move(label);
}

GLuint RendererCore::GlName(uint32_t handle) const {
  std::lock_guard lock(slotsMutex_);
  auto it = slots_.find(handle);
  // 0 covers both an unknown handle and one whose queued creation has not run yet.
  return it == slots_.end() ? 0 : it->second.texture;
}

GLuint RendererCore::WaitGlName(uint32_t handle) {
  GLuint name = GlName(handle);
  if (name == 0 && handle != 0) {
    // Waits for the queue only when there is no name yet. The result can still be 0, for example
    // when the upload was refused or this is the render thread.
    Flush();
    name = GlName(handle);
  }
  return name;
}

void RendererCore::QueueUpload(uint32_t handle, UploadJob job) {
  // The job shares its pixels through a pointer, so queuing it copies no picture data.
  Post([this, handle, job = std::move(job)] { UploadOnRenderThread(handle, job); });
}

void RendererCore::QueueSampler(uint32_t handle, const Texture::SamplerState& sampler, bool onlyExplicit) {
  // The name is looked up when the work runs, not now, so a sampler queued right behind an upload
  // finds the texture that upload made.
  Post([this, handle, sampler, onlyExplicit] { ApplySamplerOnRenderThread(GlName(handle), sampler, onlyExplicit); });
}

void RendererCore::SetExternal(uint32_t handle, GLuint name, const Texture::SamplerState& sampler) {
  {
    std::lock_guard lock(slotsMutex_);
    Slot& slot = slots_[handle];
    slot.texture = name;
    // Not owned means that neither a release nor the teardown deletes the name, and uploads to
    // this handle are ignored.
    slot.owned = false;
    slot.mipChain = sampler.mipChain;
  }
  // Only settings that were chosen explicitly are applied; the rest stay as the texture's maker
  // left them.
  QueueSampler(handle, sampler, true);
}

void RendererCore::QueueRenderTarget(uint32_t handle, int width, int height, int depthBits) {
  Post([this, handle, width, height, depthBits] { CreateRenderTargetOnRenderThread(handle, width, height, depthBits); });
}

void RendererCore::QueueRelease(uint32_t handle) {
  Post([this, handle] { ReleaseOnRenderThread(handle); });
}

void RendererCore::DeferDestroy(std::shared_ptr<TextureRecord> record) {
  std::lock_guard lock(frameMutex_);
  pendingDestroys_.push_back(std::move(record));
}

void RendererCore::UploadOnRenderThread(uint32_t handle, const UploadJob& job) {
  ENGINE_ASSERT_RENDER_THREAD(*this);
  if (!hasContext_) return;
  // Works on a copy, so other threads can use the table during the GL calls, which may be slow.
  // The result is written back under the lock at the end.
  Slot current;
  {
    std::lock_guard lock(slotsMutex_);
    auto it = slots_.find(handle);
    if (it == slots_.end()) return;
    current = it->second;
  }
  if (!current.owned) return;
  // A texture that is too large leaves the slot as it was: an earlier picture stays, and a new
  // handle keeps the name 0.
  if (job.width > maxTextureSize_.load() || job.height > maxTextureSize_.load()) {
    Log::Error("renderer: texture \"" + current.label + "\" of " + std::to_string(job.width) + "x" +
               std::to_string(job.height) + " exceeds the largest texture size " +
               std::to_string(maxTextureSize_.load()));
    return;
  }
  GLuint name = current.texture;
  if (!name) glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  const GLenum format = job.format == TextureFormat::RGB24 ? GL_RGB : GL_RGBA;
  const GLenum internal = job.format == TextureFormat::RGB24 ? GL_RGB8 : GL_RGBA8;
  const void* data = job.pixels ? job.pixels->data() : nullptr;
  // Storage is reused only when size, format and mip setting all match; otherwise level 0 is
  // specified anew, under the same name.
  const bool sameStorage = current.texture && current.width == job.width && current.height == job.height &&
                           current.format == job.format && current.mipChain == job.sampler.mipChain;
  if (sameStorage) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, job.width, job.height, format, GL_UNSIGNED_BYTE, data);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), job.width, job.height, 0, format, GL_UNSIGNED_BYTE,
                 data);
  }
  // Lower levels survive only in unchanged storage. With updateMipmaps off, they then keep the
  // earlier picture even though level 0 is new.
  bool mipsValid = sameStorage && current.mipsValid;
  if (job.sampler.mipChain) {
    // Lifts the limit of 0 that an earlier upload without mips may have left on this name.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    if (job.updateMipmaps || !mipsValid) {
      const int channels = job.format == TextureFormat::RGB24 ? 3 : 4;
      const size_t bytes = static_cast<size_t>(job.width) * job.height * channels;
      // The limit counts pixels, not sides: 1024x256 is exactly 512 * 512 and is made on the CPU,
      // while 1024x512 goes to the driver.
      if (static_cast<int64_t>(job.width) * job.height <= kCpuMipPixels && (!data || job.pixels->size() >= bytes)) {
        // Without pixels the lower levels are made from zeros; with pixels this vector stays
        // empty.
        const std::vector<uint8_t> blank(data ? 0 : bytes);
        UploadCpuMipLevels(job.width, job.height, channels, internal, format,
                           data ? static_cast<const uint8_t*>(data) : blank.data());
      } else {
        glGenerateMipmap(GL_TEXTURE_2D);
      }
      mipsValid = true;
    }
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  ApplySamplerOnRenderThread(name, job.sampler, false);
  if (GLenum error = glGetError(); error != GL_NO_ERROR) {
    Log::Error("renderer: upload of texture \"" + current.label + "\" failed: " + GlErrorText(error));
  }
  std::lock_guard lock(slotsMutex_);
  auto it = slots_.find(handle);
  if (it == slots_.end()) {
    // With no slot left to hold the name, nothing could delete it later.
    glDeleteTextures(1, &name);
    return;
  }
  Slot& slot = it->second;
  slot.texture = name;
  slot.width = job.width;
  slot.height = job.height;
  slot.format = job.format;
  slot.mipChain = job.sampler.mipChain;
  slot.mipsValid = mipsValid;
}

void RendererCore::ApplySamplerOnRenderThread(GLuint name, const Texture::SamplerState& s, bool onlyExplicit) {
  ENGINE_ASSERT_RENDER_THREAD(*this);
  // Name 0 is the default texture, whose settings must not be changed for a handle that has
  // nothing on the GPU.
  if (!hasContext_ || !name) return;
  glBindTexture(GL_TEXTURE_2D, name);
  if (!onlyExplicit || s.filterSet) {
    const GLint mag = s.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Without a mip chain the minifying filter must not be a mipmap one, so Trilinear falls back
    // to plain linear here.
    GLint min = mag;
    if (s.mipChain) {
      switch (s.filter) {
        case FilterMode::Point: min = GL_NEAREST_MIPMAP_NEAREST; break;
        case FilterMode::Bilinear: min = GL_LINEAR_MIPMAP_NEAREST; break;
        case FilterMode::Trilinear: min = GL_LINEAR_MIPMAP_LINEAR; break;
      }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  }
  if (!onlyExplicit || s.wrapSet) {
    GLint wrap = GL_REPEAT;
    switch (s.wrap) {
      case TextureWrapMode::Repeat: wrap = GL_REPEAT; break;
      case TextureWrapMode::Clamp: wrap = GL_CLAMP_TO_EDGE; break;
      // Mirrored once, then clamped; plain mirroring where the extension is missing.
      case TextureWrapMode::MirrorOnce: wrap = mirrorClamp_ ? kMirrorClampToEdge : GL_MIRRORED_REPEAT; break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  if (anisotropic_ && (!onlyExplicit || s.anisoSet)) {
    // Keeps the level between 1 and the device's limit: a setting of 0 becomes 1, and 16 becomes 8
    // where the device stops at 8.
    const float level = std::clamp(static_cast<float>(std::max(s.aniso, 1)), 1.0f, maxAnisotropy_);
    glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, level);
  }
}

void RendererCore::CreateRenderTargetOnRenderThread(uint32_t handle, int width, int height, int depthBits) {
  ENGINE_ASSERT_RENDER_THREAD(*this);
  if (!hasContext_) return;
  GLuint texture = 0, framebuffer = 0, depth = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mip levels; limiting the texture to level 0 makes it
  // complete with this single one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  if (depthBits > 0) {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Up to 16 bits give a 16-bit buffer and anything above, such as 24 or 32, a 24-bit one; 0
    // makes no depth buffer at all.
    glRenderbufferStorage(GL_RENDERBUFFER, depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The frame's framebuffer is bound again after the work, as clears, blits and reads do too.
  glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
  std::lock_guard lock(slotsMutex_);
  auto it = slots_.find(handle);
  if (it == slots_.end()) {
    glDeleteTextures(1, &texture);
    glDeleteFramebuffers(1, &framebuffer);
    if (depth) glDeleteRenderbuffers(1, &depth);
    return;
  }
  if (!complete) Log::Error("renderer: render texture \"" + it->second.label + "\" is incomplete");
  Slot& slot = it->second;
  slot.texture = texture;
  // From here on BindTargetOnRenderThread accepts the handle; before, it found no framebuffer and
  // refused.
  slot.framebuffer = framebuffer;
  slot.depth = depth;
  slot.width = width;
  slot.height = height;
  slot.format = TextureFormat::RGBA32;
}

void RendererCore::ReleaseOnRenderThread(uint32_t handle) {
  ENGINE_ASSERT_RENDER_THREAD(*this);
  Slot slot;
  {
    std::lock_guard lock(slotsMutex_);
    auto it = slots_.find(handle);
    // A second release of the same handle ends here without harm, since the first one erased the
    // entry.
    if (it == slots_.end()) return;
    slot = std::move(it->second);
    slots_.erase(it);
  }
  // The entry is erased even without a context, so the live count falls and no leak is reported.
  if (!hasContext_) return;
  DeleteGlObjects(slot);
}

void RendererCore::DeleteGlObjects(const Slot& slot) {
  // A slot may hold a texture, a render target or a pass, so each name is tested. Only the texture
  // can belong to someone else.
  if (slot.owned && slot.texture) glDeleteTextures(1, &slot.texture);
  if (slot.framebuffer) glDeleteFramebuffers(1, &slot.framebuffer);
  if (slot.depth) glDeleteRenderbuffers(1, &slot.depth);
  if (slot.program) glDeleteProgram(slot.program);
  if (slot.vertexArray) glDeleteVertexArrays(1, &slot.vertexArray);
}

uint32_t RendererCore::AdoptPassObjects(std::string label, GLuint program, GLuint vertexArray) {
  ENGINE_ASSERT_RENDER_THREAD(*this);
  std::lock_guard lock(slotsMutex_);
  // The objects exist already, so the slot is complete at once and nothing is queued. Its texture
  // stays 0, so GlName finds nothing to sample.
  uint32_t handle = nextHandle_++;
  Slot& slot = slots_[handle];
  slot.label = std::move(label);
  slot.program = program;
  slot.vertexArray = vertexArray;
  return handle;
}

bool RendererCore::BindTargetOnRenderThread(uint32_t target, int& width, int& height) {
  if (target == 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    width = frameWidth_;
    height = frameHeight_;
    return true;
  }
  std::lock_guard lock(slotsMutex_);
  auto it = slots_.find(target);
  // Refuses plain textures, released handles and targets not made yet. Width and height are then
  // left untouched and the callers skip their work.
  if (it == slots_.end() || !it->second.framebuffer) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
  width = it->second.width;
  height = it->second.height;
  return true;
}

void RendererCore::QueueClear(float r, float g, float b, float a, uint32_t target) {
  Post([=, this] {
    int width = 0, height = 0;
    if (!hasContext_ || !BindTargetOnRenderThread(target, width, height)) return;
    glViewport(0, 0, width, height);
    // glClear obeys the scissor and the write masks, so what an earlier draw left set could keep
    // parts of the target from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
  });
}

void RendererCore::QueueBlit(uint32_t source, uint32_t target) {
  Post([=, this] {
    int width = 0, height = 0;
    if (!hasContext_ || !blit_ || !blit_->Valid()) return;
    // Looked up when the blit runs, so an upload queued before it has already had its turn.
    const GLuint texture = GlName(source);
    if (!texture) {
      Log::Warning("renderer: blit of a texture that is not on the GPU");
      return;
    }
    // Bound only after the source is known to exist, so the early returns above leave the frame's
    // framebuffer bound.
    if (!BindTargetOnRenderThread(target, width, height)) return;
    blit_->Draw(texture, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
  });
}

image::Image RendererCore::ReadTarget(uint32_t target) {
  auto result = std::make_shared<std::promise<image::Image>>();
  auto future = result->get_future();
  auto read = [this, target, result] {
    image::Image pixels;
    int width = 0, height = 0;
    if (hasContext_ && BindTargetOnRenderThread(target, width, height)) {
      // Four channels match GL_RGBA: the read fills width * height * 4 bytes.
      pixels = image::Image::Make(width, height, 4);
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.pixels.data());
      image::FlipRows(pixels);  // GL rows start at the bottom
      glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    }
    // Set without a context or framebuffer as well; the waiting caller then gets an empty image.
    result->set_value(std::move(pixels));
  };
  // On the render thread the read runs directly, because waiting for posted work there would block
  // the thread that has to run it.
  if (IsRenderThread()) {
    read();
  } else if (!Post(read)) {
    return {};
  }
  return future.get();
}

}  // namespace engine::render::detail
