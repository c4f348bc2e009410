#pragma once
// Photographs what a camera sees as a JPEG file (quality 75) in the device's screenshot
// folder, "Oculus/Screenshots/" under the shared storage root, named "Screen_" + the UTC
// time as yy_MM_dd_HH_m_s + ".jpg" (minutes and seconds without leading zeros; two in one
// second share a name and the later replaces the earlier). TakeScreenShot returns at once;
// the picture is taken at the end of the frame by the shared routine host. After the file
// is written the app's listener (the analytics record) is told. A failure is logged and
// shown to no one. Main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace engine::render {
class Camera;
}

namespace Varnok {

class ScreenShotManager {
 public:
  static constexpr const char* directoryPath = "Oculus/Screenshots/";

  static std::string FileName(std::chrono::system_clock::time_point utc);
  static std::string DirectoryPath();
  static void TakeScreenShot(std::shared_ptr<engine::render::Camera> camera);

  // Told the path of each screenshot written (the app records it for analytics).
  static inline std::function<void(const std::string& path)> OnScreenshotSaved;
  static void Reset() { OnScreenshotSaved = nullptr; }
};

}  // namespace Varnok
