/*
 * Turns one picture file at a time into a grid of GL textures without blocking the caller.
 * StartJob queues a Job for the decoder thread, which fills a bottom-up RGB buffer; the
 * kCommitTexture render event hands the same job to the uploader thread, which copies finished
 * rows into the tiles through a GL context shared with the render thread's. Callers and threads
 * meet under mutex_, and wake_ signals the changes the threads wait for. Finish publishes the
 * outcome, and TextureHandle then passes the tiles out. EndCurrentJob cancels a job and queues its
 * disposal behind any upload of it.
 */
#include "TileLibrary.h"

#include "RenderEvents.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "engine/Limits.h"

namespace texplugin {
namespace {

using Clock = std::chrono::steady_clock;

// Rows decoded between two hand-overs to the uploader.
constexpr int kBandRows = 64;

// Looks for name as a whole word in a space-separated list. A plain strstr would also accept a
// longer extension name that merely contains it.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[n] == ' ' || p[n] == 0;
    if (startOk && endOk) return true;
  }
  return false;
}

// Opens the file at its end so that tellg gives the size. An empty file succeeds with no bytes,
// and rejecting it is left to the decoder.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Length of the full mipmap chain down to 1x1, led by the longer side: 300x200 halves through 150,
// 75, 37, 18, 9, 4, 2 and 1, which makes 9 levels.
int MipLevels(int width, int height) {
  int levels = 1;
  for (int size = width > height ? width : height; size > 1; size /= 2) ++levels;
  return levels;
}

}  // namespace

// One load, shared by the queues, current_ and the two threads through shared_ptr, so a cancelled
// job stays valid until the last of them lets go.
struct TileLibrary::Job {
  uint64_t id = 0;
  LoadRequest request;
  Clock::time_point started = Clock::now();

  // Under the library's mutex.
  bool cancelled = false;     // cleaned: both threads drop the job
  bool stopDecoding = false;  // the tiles cannot be made: the pixels are not needed
  // The uploader waits on these: headerRead means the sizes below are valid, decodeDone that no
  // more rows will come, decodeFailed that Decode has already reported the error.
  bool headerRead = false, decodeDone = false, decodeFailed = false;
  // A tile side exceeds the GL texture limit: the load still succeeds, but its tile names are all
  // 0.
  bool oversize = false;
  int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
  int rowsDecoded = 0;  // picture rows from the top
  // width x height RGB, bottom row first; shared so that a thread still working on a
  // cleaned picture keeps its memory alive.
  std::shared_ptr<uint8_t[]> pixels;
  // Set by the first commit event, so that a repeated event does not queue a second upload.
  bool committed = false;
  std::vector<GLuint> names;  // published when loaded
  // Parallel to names: true once TextureHandle has given the tile out, after which Dispose must
  // not delete it.
  std::vector<bool> claimed;

  // Uploader thread only.
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext share = EGL_NO_CONTEXT;  // the render thread's context at event 1
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

// The threads start in the constructor body, when all members are initialised. Their loops have no
// exit, so the object must live as long as the process.
TileLibrary::TileLibrary(std::string name, PictureFormat format) : name_(std::move(name)), format_(format) {
  decoder_ = std::thread([this] { DecoderLoop(); });
  uploader_ = std::thread([this] { UploaderLoop(); });
}

void TileLibrary::Log(bool always, const std::string& line) const {
  // The app log's line form, with the library's name in front: failures are errors.
  if (always || debug_) std::fprintf(stderr, "[%s] %s: %s\n", always ? "E" : "I", name_.c_str(), line.c_str());
}

// ---- main thread -------------------------------------------------------------------------

bool TileLibrary::Load(const LoadRequest& request) {
  // Refuses while a job is working. A finished or failed one is replaced, and its tiles that were
  // never handed out are deleted.
  std::lock_guard lock(mutex_);
  if (state_ == State::Working) return false;
  EndCurrentJob();
  StartJob(request);
  return true;
}

// Unlike Load, replaces the current job even while it is working.
void TileLibrary::Prepare(const LoadRequest& request) {
  std::lock_guard lock(mutex_);
  EndCurrentJob();
  StartJob(request);
}

// Call with mutex_ held and after EndCurrentJob, which queues the old job for disposal;
// overwriting current_ directly would leak its textures and context.
void TileLibrary::StartJob(const LoadRequest& request) {
  auto job = std::make_shared<Job>();
  job->id = nextJobId_++;
  job->request = request;
  // At least one column and row, since Decode divides by both.
  if (job->request.cols < 1) job->request.cols = 1;
  if (job->request.rows < 1) job->request.rows = 1;
  current_ = job;
  state_ = State::Working;
  loaded_ = false;
  memoryError_ = false;
  progress_ = 0.0f;
  ready_ = false;
  prepared_ = false;
  tileWidth_ = 0;
  tileHeight_ = 0;
  // Decoding starts at once; the upload waits for the commit event, because only the render thread
  // can supply the context to share.
  decodeQueue_.push_back(job);
  wake_.notify_all();
}

// Call with mutex_ held. Resets the public state at once and leaves the GL clean-up to the
// uploader thread, as the caller need not have a GL context.
void TileLibrary::EndCurrentJob() {
  if (!current_) return;
  current_->cancelled = true;
  // Disposal always follows the job's upload: both go through this one queue, and a job no longer
  // in current_ cannot be committed.
  uploadQueue_.push_back({current_, true});
  current_.reset();
  state_ = State::Idle;
  loaded_ = false;
  memoryError_ = false;
  progress_ = 0.0f;
  // Idle counts as ready; StartJob clears this again under the same lock.
  ready_ = true;
  prepared_ = false;
  tileWidth_ = 0;
  tileHeight_ = 0;
  wake_.notify_all();
}

void TileLibrary::Clean() {
  std::lock_guard lock(mutex_);
  EndCurrentJob();
}

// Gives 0 for an index out of range, a load not finished, or an oversize tile. The first request
// for a tile moves it to owned_, from where only the remove event deletes it; later requests
// return the same name without a second entry.
int32_t TileLibrary::TextureHandle(int index) {
  std::lock_guard lock(mutex_);
  if (!current_ || state_ != State::Loaded || index < 0 || index >= static_cast<int>(current_->names.size())) return 0;
  const GLuint name = current_->names[static_cast<size_t>(index)];
  if (name != 0 && !current_->claimed[static_cast<size_t>(index)]) {
    current_->claimed[static_cast<size_t>(index)] = true;
    owned_.push_back({name, current_->share});
  }
  return static_cast<int32_t>(name);
}

// Only notes the name, since deletion needs the render thread's context. There is one slot, so a
// second call before the remove event replaces the first name.
void TileLibrary::SetTextureToRemove(int32_t name) {
  std::lock_guard lock(mutex_);
  pendingRemoval_ = name;
  removalPending_ = true;
  removed_ = false;
}

// Call with mutex_ held. A job that has been replaced or cleaned is ignored, so a late thread
// cannot overwrite the state of its successor.
void TileLibrary::Finish(Job& job, bool success, bool memoryError, const std::string& error) {
  if (current_.get() != &job) return;
  state_ = success ? State::Loaded : State::Failed;
  memoryError_ = memoryError;
  loaded_ = success;
  // Failure also ends at full progress and ready; loaded_ tells the two outcomes apart.
  progress_ = 1.0f;
  ready_ = true;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - job.started).count();
  if (success) {
    Log(false, std::to_string(job.request.cols * job.request.rows) + " tiles of " + std::to_string(job.tileWidth) +
                   "x" + std::to_string(job.tileHeight) + (job.oversize ? " (too large, not made)" : "") + " in " +
                   std::to_string(ms) + " ms");
  } else {
    Log(true, "failed: " + error);
  }
}

// ---- render thread -----------------------------------------------------------------------

void TileLibrary::OnRenderEvent(int eventId) {
  // Must run on the render thread with its context current, because that context is the one the
  // uploader shares and the one textures are deleted in.
  EGLDisplay display = eglGetCurrentDisplay();
  EGLContext context = eglGetCurrentContext();
  if (context != EGL_NO_CONTEXT && (eventId == texplugin::kInitialize || eventId == texplugin::kCommitTexture)) {
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    // Lets Decode spot oversize tiles before it allocates the picture.
    if (max > 0) maxTextureSize_ = max;
  }
  GLuint toDelete = 0;
  {
    std::lock_guard lock(mutex_);
    switch (eventId) {
      case texplugin::kInitialize:
        // Tiles made for a render context that has gone cannot be removed any more.
        std::erase_if(owned_, [context](const Owned& o) { return o.context != context; });
        Log(false, "initialised");
        break;
      case texplugin::kCommitTexture:
        if (current_ && state_ == State::Working && !current_->committed) {
          current_->committed = true;
          // Without a context there is nothing to share, so the job fails now instead of staying
          // in the working state.
          if (context == EGL_NO_CONTEXT) {
            Finish(*current_, false, false, "no GL context on the render thread");
          } else {
            current_->display = display;
            current_->share = context;
            uploadQueue_.push_back({current_, false});
            wake_.notify_all();
          }
        }
        break;
      case texplugin::kRemoveTexture:
        if (removalPending_) {
          for (auto it = owned_.begin(); it != owned_.end(); ++it) {
            // Only names handed out by TextureHandle for this very context match. The same number
            // in another context could be a different texture.
            if (static_cast<int32_t>(it->name) == pendingRemoval_ && it->context == context) {
              toDelete = it->name;
              owned_.erase(it);
              break;
            }
          }
          removalPending_ = false;
          // Set even when no texture matched, so a caller polling for the removal does not wait
          // forever.
          removed_ = true;
        }
        break;
      default:
        break;
    }
  }
  // The GL call runs after the lock is released, so a slow driver does not hold up the other
  // threads.
  if (toDelete != 0) glDeleteTextures(1, &toDelete);
}

// ---- decoder thread ----------------------------------------------------------------------

void TileLibrary::DecoderLoop() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !decodeQueue_.empty(); });
      job = std::move(decodeQueue_.front());
      decodeQueue_.pop_front();
      // Cleaned while still queued: dropped before its file is read.
      if (job->cancelled) continue;
    }
    Decode(job);
  }
}

void TileLibrary::Decode(const std::shared_ptr<Job>& job) {
  // Takes mutex_ itself, so it must be called without it. The notification wakes an uploader
  // waiting for the header or for rows.
  auto fail = [&](bool memory, const std::string& error) {
    std::lock_guard lock(mutex_);
    job->decodeFailed = true;
    Finish(*job, false, memory, error);
    wake_.notify_all();
  };
  auto setProgress = [&](float p) {
    std::lock_guard lock(mutex_);
    // Decoder and uploader both report progress, each on its own scale; taking only higher values
    // keeps it from running backwards.
    if (current_ == job && p > progress_) progress_ = p;
  };

  // Declared before the decoder, which reads from this buffer until it is destroyed.
  std::vector<uint8_t> file;
  if (!ReadFile(job->request.path, file)) return fail(false, "cannot read the picture file");
  setProgress(0.02f);

  std::unique_ptr<RowDecoder> decoder = format_ == PictureFormat::Jpeg ? MakeJpegRowDecoder() : MakePngRowDecoder();
  int width = 0, height = 0;
  std::string error;
  if (!decoder->Start(file.data(), file.size(), width, height, error)) return fail(false, error);
  // Integer division drops the remainder: 1000 pixels in 3 columns give tiles 333 wide, and the
  // last pixel column is not used.
  const int tileWidth = width / job->request.cols;
  const int tileHeight = height / job->request.rows;
  if (tileWidth < 1 || tileHeight < 1) return fail(false, "the picture is smaller than its tile grid");
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > engine::limits::kPicturePixels)
    return fail(true, "picture of " + std::to_string(width) + "x" + std::to_string(height) + " exceeds the pixel budget");

  // A limit of 0 means none is known yet; Upload then checks the tile size against its own query.
  const int max = maxTextureSize_;
  const bool oversize = max > 0 && (tileWidth > max || tileHeight > max);
  std::shared_ptr<uint8_t[]> pixels;
  if (!oversize) {
    // The nothrow form gives null for a picture too large for memory, which is reported as a
    // memory error instead of an exception ending the thread.
    pixels = std::shared_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(width) * 3 * height]);
    if (!pixels) return fail(true, "out of memory for " + std::to_string(width) + "x" + std::to_string(height));
  }
  {
    std::lock_guard lock(mutex_);
    // Cleaned during the header: the local pointer frees the pixels on return.
    if (job->cancelled) return;
    job->width = width;
    job->height = height;
    job->tileWidth = tileWidth;
    job->tileHeight = tileHeight;
    job->pixels = pixels;
    job->headerRead = true;
    job->oversize = oversize;
    // No rows will follow, so the decoder's part is complete.
    if (oversize) job->decodeDone = true;
    if (current_ == job) {
      tileWidth_ = tileWidth;
      tileHeight_ = tileHeight;
      prepared_ = true;
    }
    wake_.notify_all();
  }
  if (oversize) return;

  const size_t stride = static_cast<size_t>(width) * 3;
  // GL puts the first row at the bottom, so picture row 0 goes to the end of the buffer and row
  // height - 1 to its start.
  auto rowPointer = [&](int y) { return pixels.get() + static_cast<size_t>(height - 1 - y) * stride; };
  if (decoder->NeedsAllRows()) {
    std::vector<uint8_t*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = rowPointer(y);
    if (!decoder->ReadRows(rows.data(), height, error)) return fail(false, error);
    std::lock_guard lock(mutex_);
    job->rowsDecoded = height;
  } else {
    // Small bands let the uploader work on the top of the picture while the rest is decoded, and
    // bound the wait before a cancelled job stops.
    uint8_t* rows[kBandRows];
    for (int y = 0; y < height;) {
      const int count = height - y < kBandRows ? height - y : kBandRows;
      for (int i = 0; i < count; ++i) rows[i] = rowPointer(y + i);
      if (!decoder->ReadRows(rows, count, error)) return fail(false, error);
      y += count;
      std::lock_guard lock(mutex_);
      // Raised only after the band is written: the uploader reads rows below this count without
      // holding the lock.
      job->rowsDecoded = y;
      if (current_ == job) {
        // Decoding spans 0.02 to 0.80: 64 of 640 rows give 0.098.
        const float p = 0.02f + 0.78f * static_cast<float>(y) / static_cast<float>(height);
        if (p > progress_) progress_ = p;
      }
      wake_.notify_all();
      if (job->cancelled || job->stopDecoding) return;
    }
  }
  std::lock_guard lock(mutex_);
  job->decodeDone = true;
  wake_.notify_all();
}

// ---- uploader thread ---------------------------------------------------------------------

void TileLibrary::UploaderLoop() {
  // EGL keeps the bound API per thread.
  eglBindAPI(EGL_OPENGL_ES_API);
  for (;;) {
    UploaderItem item;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !uploadQueue_.empty(); });
      item = std::move(uploadQueue_.front());
      uploadQueue_.pop_front();
    }
    // Items run strictly in order, so Dispose never meets an Upload of the same job still in
    // progress.
    if (item.dispose) {
      Dispose(item.job);
    } else {
      Upload(item.job);
    }
  }
}

// Creates a context in the render context's share group, so that textures made here are visible
// there. On failure, whatever was already created stays in the job for Dispose to destroy.
bool TileLibrary::MakeUploadContext(Job& job, std::string& error) {
  EGLint configId = 0;
  if (!eglQueryContext(job.display, job.share, EGL_CONFIG_ID, &configId)) {
    error = "cannot query the render context";
    return false;
  }
  // Uses the render context's own configuration, as sharing can be refused between incompatible
  // ones.
  const EGLint configAttribs[] = {EGL_CONFIG_ID, configId, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(job.display, configAttribs, &config, 1, &count) || count < 1) {
    error = "cannot find the render context's configuration";
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
  job.context = eglCreateContext(job.display, config, job.share, contextAttribs);
  if (job.context == EGL_NO_CONTEXT) {
    error = "cannot create a GL context shared with the render thread";
    return false;
  }
  // Without surfaceless support a context needs some surface to become current; a 1x1 pbuffer
  // serves, since nothing is drawn.
  if (!HasExtension(eglQueryString(job.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    job.surface = eglCreatePbufferSurface(job.display, config, pbufferAttribs);
    if (job.surface == EGL_NO_SURFACE) {
      error = "cannot create a surface for the upload context";
      return false;
    }
  }
  if (!eglMakeCurrent(job.display, job.surface, job.surface, job.context)) {
    error = "cannot make the upload context current";
    return false;
  }
  return true;
}

void TileLibrary::Upload(const std::shared_ptr<Job>& job) {
  {
    std::lock_guard lock(mutex_);
    if (job->cancelled) return;
  }
  std::string error;
  if (!MakeUploadContext(*job, error)) {
    std::lock_guard lock(mutex_);
    Finish(*job, false, false, error);
    return;
  }
  GLint max = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);

  // The header first: the tile size decides everything else.
  {
    std::unique_lock lock(mutex_);
    // The commit event may come before the decoder has read the header. A failed decode has
    // already called Finish, so the upload just returns.
    wake_.wait(lock, [&] { return job->headerRead || job->decodeFailed || job->cancelled; });
    if (job->cancelled || job->decodeFailed) return;
    if (job->oversize || job->tileWidth > max || job->tileHeight > max) {
      job->oversize = true;
      // Needed when the decoder did not know the limit and is already decoding: it stops after its
      // current band.
      job->stopDecoding = true;
      job->pixels.reset();
      // Zero names make TextureHandle answer 0 for each tile, and Dispose skips them.
      job->names.assign(static_cast<size_t>(job->request.cols * job->request.rows), 0);
      job->claimed.assign(job->names.size(), false);
      Finish(*job, true, false, "");
      return;
    }
  }

  const LoadRequest& req = job->request;
  const int tw = job->tileWidth, th = job->tileHeight, width = job->width, height = job->height;
  const size_t count = static_cast<size_t>(req.cols * req.rows);
  std::vector<GLuint> names(count, 0);
  glGenTextures(static_cast<GLsizei>(count), names.data());
  // Call without mutex_, as glFinish can block until the GPU is done.
  auto dropTextures = [&] {
    glDeleteTextures(static_cast<GLsizei>(count), names.data());
    glFinish();
  };
  // 0 is nearest, 1 bilinear, anything else trilinear when there are mipmaps. Magnification has no
  // mipmap modes, so it only tells nearest from linear.
  const GLint mag = req.filter == 0 ? GL_NEAREST : GL_LINEAR;
  GLint min = mag;
  if (req.mipmaps) {
    min = req.filter == 0 ? GL_NEAREST_MIPMAP_NEAREST : req.filter == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
  }
  // Clears earlier errors, so that the check after the loop speaks for the allocation alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  for (GLuint name : names) {
    glBindTexture(GL_TEXTURE_2D, name);
    // Allocates all levels at once, so lack of memory shows here, before any rows are copied.
    glTexStorage2D(GL_TEXTURE_2D, req.mipmaps ? MipLevels(tw, th) : 1, GL_RGB8, tw, th);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    dropTextures();
    std::lock_guard lock(mutex_);
    Finish(*job, false, e == GL_OUT_OF_MEMORY, "cannot allocate the tile textures");
    return;
  }

  // RGB rows are packed without padding; the default alignment of 4 would skew pictures whose row
  // size is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Lets GL step by whole picture rows while copying only one tile's width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  const size_t stride = static_cast<size_t>(width) * 3;
  // For example, 1003 rows in 4 tile rows give tiles 250 high and 1000 rows needed.
  const int needed = req.rows * th;  // rows below the last tile row are dropped
  int uploaded = 0;
  for (;;) {
    int available = 0;
    std::shared_ptr<uint8_t[]> pixels;
    {
      std::unique_lock lock(mutex_);
      // Once all needed rows are up, only the end of decoding wakes this, so an error in the
      // dropped rows still fails the load.
      wake_.wait(lock, [&] {
        return job->cancelled || job->decodeFailed || job->decodeDone ||
               (uploaded < needed && job->rowsDecoded > uploaded);
      });
      if (job->cancelled || job->decodeFailed) {
        lock.unlock();
        dropTextures();
        return;
      }
      available = job->rowsDecoded < needed ? job->rowsDecoded : needed;
      pixels = job->pixels;
      if (available == uploaded && job->decodeDone) break;
    }
    // Picture rows [uploaded, available), top first, into every tile row they cross.
    for (int r = 0; r < req.rows; ++r) {
      // Clips the new rows to this tile row. With 50-row tiles, a picture 100 high and rows 0 to
      // 64 ready, the first tile row gets 0 to 50 and the second 50 to 64.
      const int top = uploaded > r * th ? uploaded : r * th;
      const int bottom = available < (r + 1) * th ? available : (r + 1) * th;
      if (top >= bottom) continue;
      // The buffer is bottom-up, so the lowest picture row of the piece comes first in memory: for
      // rows 50 to 64 of 100 that is buffer row 36.
      const uint8_t* first = pixels.get() + static_cast<size_t>(height - bottom) * stride;
      for (int c = 0; c < req.cols; ++c) {
        glBindTexture(GL_TEXTURE_2D, names[static_cast<size_t>(r * req.cols + c)]);
        // The offset counts from the tile's bottom edge: 100 - 64 = 36 in the same example,
        // leaving tile rows 0 to 36 for the next round.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, (r + 1) * th - bottom, tw, bottom - top, GL_RGB, GL_UNSIGNED_BYTE,
                        first + static_cast<size_t>(c) * static_cast<size_t>(tw) * 3);
      }
    }
    glFlush();
    uploaded = available;
    std::lock_guard lock(mutex_);
    if (current_ == job) {
      const float p = 0.05f + 0.9f * static_cast<float>(uploaded) / static_cast<float>(needed);
      if (p > progress_) progress_ = p;
    }
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (req.mipmaps) {
    for (GLuint name : names) {
      glBindTexture(GL_TEXTURE_2D, name);
      // Only after the last rows, since the smaller levels are computed from the complete base
      // level.
      glGenerateMipmap(GL_TEXTURE_2D);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // Complete before anyone else samples them.
  glFinish();
  const GLenum e = glGetError();
  std::unique_lock lock(mutex_);
  // A clean may have come during the GL work. The names are not published yet, so Dispose would
  // not find them and they must be deleted here.
  if (job->cancelled || e != GL_NO_ERROR) {
    const bool cancelled = job->cancelled;
    if (!cancelled) Finish(*job, false, e == GL_OUT_OF_MEMORY, "the tile upload failed");
    lock.unlock();
    dropTextures();
    return;
  }
  // Names and the Loaded state are published under one lock, so TextureHandle never sees one
  // without the other.
  job->names = names;
  job->claimed.assign(count, false);
  job->pixels.reset();
  Finish(*job, true, false, "");
}

// Runs on the uploader thread after the job was cancelled. Deletes the tiles nobody took and the
// upload context; tiles already handed out live on in the render thread's share group.
void TileLibrary::Dispose(const std::shared_ptr<Job>& job) {
  std::vector<GLuint> unclaimed;
  {
    std::lock_guard lock(mutex_);
    job->pixels.reset();
    for (size_t i = 0; i < job->names.size(); ++i)
      if (job->names[i] != 0 && !job->claimed[i]) unclaimed.push_back(job->names[i]);
    job->names.clear();
  }
  // The job was never committed or got no context, so it has no GL objects to free.
  if (job->context == EGL_NO_CONTEXT) return;
  if (eglMakeCurrent(job->display, job->surface, job->surface, job->context)) {
    if (!unclaimed.empty()) glDeleteTextures(static_cast<GLsizei>(unclaimed.size()), unclaimed.data());
    glFinish();
  }
  // Released first, because EGL puts off destroying a context or surface while it is current.
  eglMakeCurrent(job->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (job->surface != EGL_NO_SURFACE) eglDestroySurface(job->display, job->surface);
  eglDestroyContext(job->display, job->context);
  job->context = EGL_NO_CONTEXT;
  job->surface = EGL_NO_SURFACE;
}

}  // namespace texplugin
