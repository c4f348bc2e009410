#pragma once
// The working part of the native texture libraries: one picture at a time is read, decoded
// to RGB and cut into cols x rows tiles of equal size (the right and bottom remainders are
// dropped), each tile a GL texture (RGB8, bottom row first as GL stores it, clamped).
//
// Threads:
// - Main thread: the plug-in's calls (Load/Prepare, the queries, Clean, SetTextureToRemove).
// - Decoder thread (the library's own): starts on a picture as soon as it is handed over.
// - Uploader thread (the library's own): holds a GL context of its own, shared with the
//   render thread's context that was current at event 1, and uploads rows while they are
//   being decoded. Neither the render thread nor the frame loop ever waits for a decode.
// - Render thread: OnRenderEvent: 42 initialise, 1 commit the picture handed over (the
//   uploader starts), 2 remove the texture handed over.
//
// A picture is done when every tile is a complete GL texture (progress exactly 1, loaded)
// or when it failed (progress 1, ready, not loaded; the memory flag set when memory ran
// out). Tiles larger than the GL limit are not made, but the picture counts as loaded so
// that the caller sees their size. Tiles handed out by TextureHandle belong to the caller
// until removed through event 2; the others are deleted when the picture is cleaned.
// Only textures this library made are ever deleted.
#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RowDecoder.h"

namespace texplugin {

struct LoadRequest {
  std::string path;
  bool mipmaps = false;
  int filter = 1;  // 0 point, 1 bilinear, 2 trilinear
  int cols = 1;
  int rows = 1;
};

class TileLibrary {
 public:
  TileLibrary(std::string name, PictureFormat format);
  TileLibrary(const TileLibrary&) = delete;
  TileLibrary& operator=(const TileLibrary&) = delete;

  // ---- main thread ----
  void SetDebugMode(bool enable) { debug_ = enable; }
  // Android hand-over: false while a picture is being worked on.
  bool Load(const LoadRequest& request);
  // Desktop hand-over: always taken; a picture still held is cleaned first.
  void Prepare(const LoadRequest& request);
  bool IsLoaded() const { return loaded_; }
  bool MemoryError() const { return memoryError_; }
  float Progress() const { return progress_; }
  bool IsReady() const { return ready_; }
  // The header is read and the pixel memory is there: event 1 may follow.
  bool IsPrepared() const { return prepared_; }
  int TileWidth() const { return tileWidth_; }
  int TileHeight() const { return tileHeight_; }
  // The GL name of tile `index` (0 when there is none); the tile now belongs to the caller.
  int32_t TextureHandle(int index);
  // Ends the current picture: frees its memory, drops unclaimed tiles, becomes ready.
  void Clean();
  void SetTextureToRemove(int32_t name);
  bool WasTextureRemoved() const { return removed_; }

  // ---- render thread ----
  void OnRenderEvent(int eventId);

 private:
  struct Job;
  enum class State { Idle, Working, Loaded, Failed };

  void StartJob(const LoadRequest& request);
  void EndCurrentJob();  // lock held
  // Sets the public state for a job that is still current. Lock held.
  void Finish(Job& job, bool success, bool memoryError, const std::string& error);
  void DecoderLoop();
  void UploaderLoop();
  void Decode(const std::shared_ptr<Job>& job);
  void Upload(const std::shared_ptr<Job>& job);
  void Dispose(const std::shared_ptr<Job>& job);
  bool MakeUploadContext(Job& job, std::string& error);
  void Log(bool always, const std::string& line) const;

  const std::string name_;
  const PictureFormat format_;
  std::atomic<bool> debug_{false};

  // Public state, read by the queries without the lock.
  std::atomic<bool> loaded_{false}, memoryError_{false}, ready_{true}, prepared_{false}, removed_{true};
  std::atomic<float> progress_{0.0f};
  std::atomic<int> tileWidth_{0}, tileHeight_{0};
  // GL_MAX_TEXTURE_SIZE as last seen on the render thread; 0 until then.
  std::atomic<int> maxTextureSize_{0};

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // decoder and uploader queues, job progress
  State state_ = State::Idle;
  std::shared_ptr<Job> current_;
  uint64_t nextJobId_ = 1;
  std::deque<std::shared_ptr<Job>> decodeQueue_;
  struct UploaderItem {
    std::shared_ptr<Job> job;
    bool dispose;
  };
  std::deque<UploaderItem> uploadQueue_;
  int32_t pendingRemoval_ = 0;
  bool removalPending_ = false;
  // Tiles handed out, with the render context they were made for.
  struct Owned {
    GLuint name;
    EGLContext context;
  };
  std::vector<Owned> owned_;
  std::thread decoder_, uploader_;
};

}  // namespace texplugin
