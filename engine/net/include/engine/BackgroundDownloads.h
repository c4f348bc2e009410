#pragma once
// The device's background-download service: downloads an address to a file path by itself,
// on a worker thread, and reports each operation's id, status and done flag. The caller
// watches the file and the status; no notification or title is shown.
//
// Start() may be called from any thread. An operation refused by the service has a
// negative id and never runs. The transfer goes on after its caller has stopped waiting;
// Shutdown() (also run at process exit) stops every transfer and joins the workers.
//
// Test controls: SetBehaviour makes the next operations stay pending, pause after their
// first bytes, fail, or be refused; SetRateLimit slows transfers down (bytes per second).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine::net {

enum class BackgroundDownloadStatus : int32_t { Pending = 1, Running = 2, Paused = 4, Successful = 8, Failed = 16 };

class BackgroundDownloadOperation {
 public:
  int64_t Id() const { return id_; }
  BackgroundDownloadStatus Status() const { return status_.load(); }
  bool IsDone() const { return done_.load(); }

 private:
  friend class BackgroundDownloads;
  friend class BackgroundDownloadsAccess;
  int64_t id_ = -1;
  std::atomic<BackgroundDownloadStatus> status_{BackgroundDownloadStatus::Pending};
  std::atomic<bool> done_{false};
};

class BackgroundDownloads {
 public:
  enum class Behaviour { Normal, StayPending, PauseAfterFirstBytes, Fail, Refuse };

  // Starts downloading `url` to `path` (the file is created when the first bytes arrive).
  static std::shared_ptr<BackgroundDownloadOperation> Start(const std::string& url, const std::string& path);

  static void SetBehaviour(Behaviour behaviour);
  static void SetRateLimit(int64_t bytesPerSecond);  // 0: none
  // How many operations were started (refused ones included).
  static int StartedCount();

  // Stops every transfer and joins the workers; test controls back to their defaults.
  static void Shutdown();
};

}  // namespace engine::net
