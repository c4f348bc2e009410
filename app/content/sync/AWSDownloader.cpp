/*
 * Downloads a file to a temporary name beside its target and renames it once the transfer has
 * succeeded, so a failed or cancelled attempt leaves an earlier file in place. The public calls
 * settle the headers and loop over single attempts. An attempt reports its outcome by exception
 * type, and that type decides about a retry: only HttpResponseException with -1 can lead to
 * another attempt. The shared headers and time limits are static and apply to all downloads.
 */
#include "content/sync/AWSDownloader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "content/portal/HttpResponseException.h"
#include "engine/DownloadHandler.h"
#include "engine/Files.h"
#include "foundation/Utils/DirectoryUtils.h"
#include "engine/Paths.h"
#include "engine/WebRequestWait.h"

namespace Varnok {

namespace {

AWSDownloader::Headers Merge(const AWSDownloader::Headers& base, const std::optional<AWSDownloader::Headers>& extra) {
  AWSDownloader::Headers out = base;
  if (!extra) return out;
  for (const auto& pair : *extra)
    if (std::find(out.begin(), out.end(), pair) == out.end()) out.push_back(pair);
  return out;
}

// Aborts the transfer when the attempt ends before it did (cancellation, a failure).
struct AbortGuard {
  std::shared_ptr<engine::http::WebRequest> request;
  // Runs on every way out of the attempt; after a finished transfer it does nothing.
  ~AbortGuard() {
    if (request && !request->IsDone()) request->Abort();
  }
};

}  // namespace

// No header means 0, an unknown size. Text such as "12x", an empty value or a negative number
// throws invalid_argument, which is not retried.
int64_t AWSDownloader::GetFileSize(const engine::http::WebRequest& request) {
  auto value = request.GetResponseHeader("Content-Length");
  if (!value) return 0;
  int64_t size = 0;
  auto r = std::from_chars(value->data(), value->data() + value->size(), size);
  if (value->empty() || r.ec != std::errc() || r.ptr != value->data() + value->size() || size < 0)
    throw std::invalid_argument("Content-Length is not a file size: " + *value);
  return size;
}

engine::Task<void> AWSDownloader::DownloadFile(std::shared_ptr<FileDownloadRequest> request,
                                               engine::CancellationToken token, ProgressCallback progress,
                                               bool retryOnNetworkError) {
  auto inner = DownloadFile(std::move(request), std::nullopt, token, std::move(progress), retryOnNetworkError);
  co_await inner;
}

engine::Task<void> AWSDownloader::DownloadFile(std::shared_ptr<FileDownloadRequest> request,
                                               std::optional<Headers> extraHeaders, engine::CancellationToken token,
                                               ProgressCallback progress, bool retryOnNetworkError) {
  const Headers headers = extraHeaders && !extraHeaders->empty() ? Merge(awsHeaders, extraHeaders) : awsHeaders;
  // Attempts are not counted: with retrying on, the loop runs until success, a different failure
  // or cancellation.
  while (true) {
    // C++ forbids co_await inside a catch block, so the flag carries the decision out to the
    // delay.
    bool retry = false;
    try {
      // The request and callback are passed without moving them, because a later attempt needs
      // them again.
      auto attempt = Attempt(request, headers, token, progress);
      co_await attempt;
      co_return;
    } catch (const HttpResponseException& e) {
      if (e.StatusCode != -1 || !retryOnNetworkError) throw;
      retry = true;
    }
    if (retry) co_await engine::Delay(RetryDelayMs, token);
  }
}

engine::Task<void> AWSDownloader::Attempt(std::shared_ptr<FileDownloadRequest> request, Headers headers,
                                          engine::CancellationToken token, ProgressCallback progress) {
  using engine::http::Result;
  token.ThrowIfCancellationRequested();
  const std::string folder = engine::paths::Directory(request->OutputPath);
  if (!folder.empty()) DirectoryUtils::EnsureDirectoryExistance(folder);
  token.ThrowIfCancellationRequested();

  // Lying in the same folder as the target, the temporary file can be renamed without copying.
  const std::string tmpPath = request->OutputPath + "_tmp";
  auto web = engine::http::WebRequest::Get(request->Url);
  for (const auto& [name, value] : headers) web->SetRequestHeader(name, value);
  web->SetDownloadHandler(std::make_shared<engine::http::DownloadHandlerFile>(tmpPath));
  if (ConnectTimeout.count() > 0) web->SetConnectTimeout(ConnectTimeout);
  if (LowSpeedBytesPerSecond > 0 && LowSpeedTime.count() > 0)
    web->SetLowSpeedTimeout(LowSpeedBytesPerSecond, LowSpeedTime);
  engine::http::InstallFramePolling(engine::http::detail::FramePolling().networkWait);
  web->Send();
  // From here on, any exception or a dropped task stops the transfer.
  AbortGuard guard{web};

  // Headers or completion, whichever comes first.
  while (!web->HeadersReceived() && !web->IsDone()) {
    token.ThrowIfCancellationRequested();
    co_await engine::NextFrame{};
  }
  // Finished without headers: a processing error becomes invalid_argument and ends the download,
  // anything else counts as a network error and may be retried.
  if (!web->HeadersReceived()) {
    if (web->GetResult() == Result::DataProcessingError) throw std::invalid_argument(web->Error());
    throw HttpResponseException(-1, "Network error");
  }

  const int64_t size = GetFileSize(*web);
  std::optional<FileDownloadProgress> report;
  // Without a known size there is no progress report at all, not even at the end.
  if (size > 0 && progress) report.emplace(size, engine::paths::FileName(request->OutputPath));
  while (!web->IsDone()) {
    token.ThrowIfCancellationRequested();
    if (report) {
      // Capped at the announced size: 1200 bytes received of 1000 announced are reported as 1000.
      report->UpdateBytesDownloaded(std::min<int64_t>(static_cast<int64_t>(web->DownloadedBytes()), size));
      progress(*report);
    }
    co_await engine::NextFrame{};
  }

  // Must come before the rename, otherwise the body of an error answer could replace a good file.
  switch (web->GetResult()) {
    case Result::ConnectionError:
      throw HttpResponseException(-1, "Network error");
    case Result::ProtocolError:
      throw HttpResponseException(web->ResponseCode(), web->Error());
    case Result::DataProcessingError:
      throw std::invalid_argument(web->Error());
    default:
      break;
  }
  // Renaming replaces the old file in one step: it exists until the new one is there.
  std::filesystem::rename(tmpPath, request->OutputPath);
  // The closing report gives the full size and comes only once the file is in place.
  if (report) {
    report->UpdateBytesDownloaded(size);
    progress(*report);
  }
}

// Also empties the shared headers, so they must be set again before downloads that need them.
void AWSDownloader::Reset() {
  awsHeaders.clear();
  ConnectTimeout = std::chrono::milliseconds(15000);
  LowSpeedBytesPerSecond = 1;
  LowSpeedTime = std::chrono::seconds(30);
  RetryDelayMs = 1000;
}

}  // namespace Varnok
