#pragma once
// Fetches a file through the device's background-download service instead of the app's own
// transfer: asks the server for the size (HEAD), lets the service write "tmpdw_" + name
// beside the destination, watches that file grow once per frame and the service's status
// every 10 s of frame time (and of the wall clock, for frame loops that run faster than
// real time), then moves the file into place (replacing what is there).
//
// WaitForDownloaded completes only when the destination holds the whole file. It fails
// with HttpResponseException when the size request gets an error status (-1 for no
// answer), with DownloadHelper::Failed when the service refuses the download, gives up
// (not running at a check) or ends without the expected size, and with
// engine::OperationCanceled on cancellation. The service's transfer goes on by itself
// after a failed or cancelled wait; its temporary file stays. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/BackgroundDownloads.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"

namespace Varnok {

class DownloadHelper {
 public:
  class Failed : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // The operation last started by StartDownload (none until then).
  static inline std::shared_ptr<engine::net::BackgroundDownloadOperation> DownloadOperation;
  static inline float WatchdogSeconds = 10;

  static engine::Task<void> WaitForDownloaded(std::string address, std::string destination,
                                              engine::CancellationToken token);
  // Calls back once with the "Content-Length" of a HEAD answer (0 when absent), or -1 when
  // the server answered with an error status. No answer at all fails with -1.
  static engine::Task<void> RequestFileSize(std::string address, std::function<void(int64_t)> callback);
  static int32_t GetFileSize(const engine::http::WebRequest& request);
  static void StartDownload(const std::string& address, const std::string& destination);
  static engine::Task<void> WaitForPausedDownload();

  static std::string TemporaryPath(const std::string& destination);
  static void Reset() {
    DownloadOperation.reset();
    WatchdogSeconds = 10;
    lastSizeStatus_ = 0;
  }

 private:
  // The status of the last failed size request (-1: no answer).
  static inline int64_t lastSizeStatus_ = 0;
};

}  // namespace Varnok
