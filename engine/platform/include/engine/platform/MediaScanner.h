#pragma once
// Stand-in for Android's media scanner (android.media.MediaScannerConnection.scanFile):
// asks the system to index new files so that they show in the device's gallery. On the
// desktop nothing indexes; every path handed over is recorded, in order, for tests and
// logged as "media scanner: PATH". SetFailure makes later calls throw JavaException, as a
// failing Java call does. Main thread only.
#include <string>
#include <vector>

namespace engine::android {

class MediaScannerConnection {
 public:
  // paths: the files to index; mime types and the completion callback are not used.
  static void scanFile(const std::vector<std::string>& paths);
  static const std::vector<std::string>& Scanned();
  // Non-empty: later calls throw JavaException with this text.
  static void SetFailure(std::string message);
  static void Reset();
};

}  // namespace engine::android
