#pragma once
// Photographs what a camera sees into a JPEG in the headset's screenshot folder.
//
// TakeScreenShot starts the capture on the shared routine host and returns at once. At the
// end of the frame the camera renders once into a render texture of the screen's size
// (24-bit depth); the pixels are read back, encoded as JPEG (quality 75) and written to
// directoryPath() + "Screen_yy_MM_dd_HH_m_s.jpg" (UTC; minutes and seconds without leading
// zeros). A second picture within the same second gets "_2", "_3", ... before ".jpg", so
// none replaces another. After the write the ScreenshotTaken record goes to the analytics
// (the viewed pano, the selected gallery or none) and the media scanner is asked to index
// the file. The camera's own target is put back before the render texture is released.
//
// Failures are logged, never shown: a failed write ends the capture before the record and
// the scan; a failing scan ends it after both. Main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"

namespace engine::render {
class Camera;
}

namespace Varnok {

class ScreenShotManager {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // The shared storage's "Oculus/Screenshots/".
  static std::string directoryPath();
  static void TakeScreenShot(const std::shared_ptr<engine::render::Camera>& camera);

  // "Screen_" + the UTC time as "yy_MM_dd_HH_m_s" + ".jpg".
  static std::string FileNameFor(std::chrono::system_clock::time_point time);
  // Where the next picture goes: the time's name, or the first free numbered variant.
  static std::string NextFilePath(std::chrono::system_clock::time_point time);

  // The wall clock unless a test sets another (none restores it).
  static void SetClock(Clock clock);
  // Number of captures started and not finished (tests).
  static int RunningCaptures() { return s_running; }
  static void Reset();

 private:
  static engine::Routine Capture(std::weak_ptr<engine::render::Camera> camera);
  static inline Clock s_clock;
  static inline int s_running = 0;
};

}  // namespace Varnok
