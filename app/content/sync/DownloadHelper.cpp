/*
 * Drives a download from the frame loop. The size request hands its answer back through a
 * callback, any leftover temporary file is deleted, and the service is started on the temporary
 * path. Two loops then wait, first for that file to appear and then for it to be complete, and a
 * rename finishes the job. lastSizeStatus_ carries an error status from the size request to the
 * waiting caller, since the callback itself only says -1. StartDownload and WaitForPausedDownload
 * work on DownloadOperation instead and write to the destination directly.
 */
#include "content/sync/DownloadHelper.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "content/portal/HttpResponseException.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "foundation/Utils/DirectoryUtils.h"
#include "engine/Paths.h"
#include "engine/WebRequestWait.h"

namespace Varnok {

namespace {

using engine::net::BackgroundDownloadStatus;

int64_t ParseLength(const std::string& text) {
  int64_t size = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), size);
  // from_chars stops at the first character that is no digit, so the end pointer has to be checked
  // too: "12a" parses as 12 but is refused here. "-5" parses whole and falls to the sign test.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || size < 0)
    throw std::invalid_argument("Content-Length is not a file size: " + text);
  return size;
}

}  // namespace

std::string DownloadHelper::TemporaryPath(const std::string& destination) {
  // The temporary file shares the destination's folder, so the final rename stays within one
  // folder. A bare "b.jpg" becomes "tmpdw_b.jpg", without a leading "/" that would point at the
  // root.
  const std::string folder = engine::paths::Directory(destination);
  const std::string name = "tmpdw_" + engine::paths::FileName(destination);
  return folder.empty() ? name : folder + "/" + name;
}

int32_t DownloadHelper::GetFileSize(const engine::http::WebRequest& request) {
  auto value = request.GetResponseHeader("Content-Length");
  if (!value) return 0;
  const int64_t size = ParseLength(*value);
  // 2147483647 still fits; one more would not survive the narrowing below, so it throws.
  if (size > INT32_MAX) throw std::invalid_argument("Content-Length is too large: " + *value);
  return static_cast<int32_t>(size);
}

engine::Task<void> DownloadHelper::RequestFileSize(std::string address, std::function<void(int64_t)> callback) {
  using engine::http::Result;
  lastSizeStatus_ = 0;
  auto request = engine::http::WebRequest::Head(address);
  engine::http::InstallFramePolling(engine::http::detail::FramePolling().networkWait);
  request->Send();
  // A HEAD answer is done with its headers: look once a frame and go on as soon as it is
  // in, rather than holding every file for the header wait's full second.
  while (!request->IsDone()) co_await engine::NextFrame{};
  // Leaves before the callback runs, so with no answer the caller learns of it only through the
  // exception.
  if (request->GetResult() == Result::ConnectionError) throw HttpResponseException(-1, "Network error");
  if (request->GetResult() != Result::Success) {
    // A failure without a response code is stored as -1, so the exception built from it never
    // carries 0.
    lastSizeStatus_ = request->ResponseCode() > 0 ? request->ResponseCode() : -1;
    if (callback) callback(-1);
    co_return;
  }
  auto value = request->GetResponseHeader("Content-Length");
  // A missing header and an announced 0 both give 0, which WaitForDownloaded takes as "size
  // unknown", not as an empty file.
  const int64_t size = value ? ParseLength(*value) : 0;
  if (callback) callback(size);
}

engine::Task<void> DownloadHelper::WaitForDownloaded(std::string address, std::string destination,
                                                     engine::CancellationToken token) {
  int64_t expected = -1;
  token.ThrowIfCancellationRequested();
  // The callback writes into a local by reference; that holds because the request is awaited
  // before this coroutine goes on.
  auto sizeRequest = RequestFileSize(address, [&expected](int64_t size) { expected = size; });
  co_await sizeRequest;
  if (expected < 0) throw HttpResponseException(lastSizeStatus_, "The size request of the file failed");

  token.ThrowIfCancellationRequested();
  const std::string folder = engine::paths::Directory(destination);
  if (!folder.empty()) DirectoryUtils::EnsureDirectoryExistance(folder);
  const std::string temporary = TemporaryPath(destination);
  // A leftover of an earlier, abandoned download would look like progress.
  engine::files::Delete(temporary);

  auto operation = engine::net::BackgroundDownloads::Start(address, temporary);
  if (operation->Id() < 0) throw Failed("The download service refused the download");

  // Frame time as the service's check interval; the wall clock too, so that a frame loop
  // running faster than real time does not check before the service had a chance.
  double watchdog = engine::Time::time();
  auto watchdogClock = std::chrono::steady_clock::now();
  auto restartWatchdog = [&] {
    watchdog = engine::Time::time();
    watchdogClock = std::chrono::steady_clock::now();
  };
  // A check is due only when both clocks have passed the limit: 12 s of frame time with 3 s on the
  // wall clock checks nothing. Both restart before the status is read, so the next check is a full
  // interval away.
  auto checkWatchdog = [&] {
    if (engine::Time::time() - watchdog <= WatchdogSeconds) return;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - watchdogClock).count() <= WatchdogSeconds)
      return;
    restartWatchdog();
    if (operation->Status() != BackgroundDownloadStatus::Running) throw Failed("The download service gave up the download");
  };
  // Size reached, or (without a size) the service reports the file complete.
  auto complete = [&](int64_t length) {
    // An overlong file also ends the wait, and the exact comparison after the loop then rejects
    // it: 1200 bytes against 1000 announced.
    if (expected > 0) return length >= expected;
    return operation->IsDone() && operation->Status() == BackgroundDownloadStatus::Successful;
  };

  while (!engine::files::FileExists(temporary)) {
    token.ThrowIfCancellationRequested();
    // Only a reported failure ends this loop at once; an operation that finished otherwise without
    // a file is left to the watchdog.
    if (operation->IsDone() && operation->Status() == BackgroundDownloadStatus::Failed)
      throw Failed("The background download failed");
    checkWatchdog();
    co_await engine::NextFrame{};
  }
  int64_t length = engine::files::FileLength(temporary);
  restartWatchdog();
  while (!complete(length)) {
    if (operation->IsDone() && operation->Status() != BackgroundDownloadStatus::Successful)
      throw Failed("The background download failed");
    // The service may finish after the length was last read, so it is read again before judging:
    // 900 bytes seen earlier may now be the full 1000.
    if (operation->IsDone()) {
      // Finished, yet shorter than announced: the file is not whole.
      length = engine::files::FileLength(temporary);
      if (!complete(length)) throw Failed("The downloaded file is shorter than announced");
      break;
    }
    checkWatchdog();
    token.ThrowIfCancellationRequested();
    co_await engine::NextFrame{};
    length = engine::files::FileLength(temporary);
  }
  if (expected > 0 && length != expected) throw Failed("The downloaded file does not have the announced size");
  std::error_code ec;
  // The error_code overload keeps a failed move from throwing filesystem_error, so callers get
  // Failed like the other download failures.
  std::filesystem::rename(temporary, destination, ec);
  if (ec) throw Failed("The downloaded file could not be moved into place: " + ec.message());
}

void DownloadHelper::StartDownload(const std::string& address, const std::string& destination) {
  // While an earlier operation is unfinished the call does nothing, even for another address.
  if (DownloadOperation && !DownloadOperation->IsDone()) return;
  const std::string folder = engine::paths::Directory(destination);
  if (!folder.empty()) DirectoryUtils::EnsureDirectoryExistance(folder);
  DownloadOperation = engine::net::BackgroundDownloads::Start(address, destination);
}

// Reads DownloadOperation anew each second, so a replaced operation is waited for as well and a
// Reset ends the wait. It returns without telling success from failure.
engine::Task<void> DownloadHelper::WaitForPausedDownload() {
  while (DownloadOperation && !DownloadOperation->IsDone()) co_await engine::WaitSecondsRealtime{1.0};
}

}  // namespace Varnok
