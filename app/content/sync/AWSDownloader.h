#pragma once
// Fetches one file over HTTP(S) straight into the cache: the body streams to
// OutputPath + "_tmp", which replaces OutputPath only after a complete transfer, so the
// old file stays in place until its replacement has arrived (and stays after any failure).
// A main-thread task that waits once per frame; TLS peers are verified as usual.
//
// Waiting for the answer ends on its headers or on its completion, whichever comes first;
// a completion without headers is a failure. A connect slower than ConnectTimeout or a
// transfer slower than LowSpeedBytesPerSecond for LowSpeedTime ends the attempt as no
// answer, so a stalled connection never blocks a download loop.
//
// Failures: no answer -> HttpResponseException(-1, "Network error") (retried every
// 1000 ms without limit when asked); HTTP error status -> HttpResponseException(status,
// status text); another client failure (the file could not be written) ->
// std::invalid_argument with its text; a "Content-Length" that is no number ->
// std::invalid_argument; cancellation -> engine::OperationCanceled, and the transfer is
// aborted, so it never writes into a later attempt's temporary file.
//
// Progress is reported only when the answer announced its size and a callback is given,
// once per frame; the final 100 % is reported only on success.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/sync/FileDownloadRequest.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"

namespace Varnok {

class AWSDownloader {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  using ProgressCallback = std::function<void(const FileDownloadProgress&)>;

  // Sent with every download; nothing fills it.
  static inline Headers awsHeaders;
  static inline std::chrono::milliseconds ConnectTimeout{15000};
  static inline long LowSpeedBytesPerSecond = 1;
  static inline std::chrono::seconds LowSpeedTime{30};
  static inline int RetryDelayMs = 1000;

  static engine::Task<void> DownloadFile(std::shared_ptr<FileDownloadRequest> request, engine::CancellationToken token,
                                         ProgressCallback progress, bool retryOnNetworkError);
  static engine::Task<void> DownloadFile(std::shared_ptr<FileDownloadRequest> request,
                                         std::optional<Headers> extraHeaders, engine::CancellationToken token,
                                         ProgressCallback progress, bool retryOnNetworkError);

  // The "Content-Length" answer header; 0 when absent. Throws std::invalid_argument when
  // it is no whole non-negative number.
  static int64_t GetFileSize(const engine::http::WebRequest& request);

  // Default time-outs, no base headers (tests).
  static void Reset();

 private:
  static engine::Task<void> Attempt(std::shared_ptr<FileDownloadRequest> request, Headers headers,
                                    engine::CancellationToken token, ProgressCallback progress);
};

}  // namespace Varnok
