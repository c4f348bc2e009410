/*
 * Records in memory the paths handed to the media scanner so they can be read back, or throws if a
 * failure message has been set.
 */
#include "engine/platform/MediaScanner.h"

#include "engine/Log.h"
#include "engine/platform/Android.h"

namespace engine::android {

namespace {
struct ScannerState {
  std::vector<std::string> scanned;
  std::string failure;
};
ScannerState& State() {
  static ScannerState s;
  return s;
}
}  // namespace

void MediaScannerConnection::scanFile(const std::vector<std::string>& paths) {
  auto& s = State();
  // Checked before the loop, so a failing call records none of its paths. The failure stays until
  // an empty message or Reset clears it.
  if (!s.failure.empty()) throw JavaException(s.failure);
  for (const auto& path : paths) {
    Log::Debug("media scanner: " + path);
    s.scanned.push_back(path);
  }
}

const std::vector<std::string>& MediaScannerConnection::Scanned() { return State().scanned; }

void MediaScannerConnection::SetFailure(std::string message) { State().failure = std::move(message); }

void MediaScannerConnection::Reset() { State() = {}; }

}  // namespace engine::android
