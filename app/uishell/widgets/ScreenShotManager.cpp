/*
 * Runs one capture as a routine on the shared host, and nothing reaches the disk until the picture
 * has been rendered and read back. TakeScreenShot starts Capture, which waits for the end of the
 * frame, borrows the camera for one render, asks NextFilePath for a free name, writes the JPEG and
 * then reports it. The static running count and the replaceable clock are the only state the
 * captures share.
 */
#include "uishell/widgets/ScreenShotManager.h"

#include <ctime>
#include <filesystem>

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Wait.h"
#include "engine/image/Codec.h"
#include "engine/platform/Android.h"
#include "engine/platform/MediaScanner.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "foundation/Directories.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/SceneObject/SpotLinks.h"

namespace Varnok {

namespace fs = std::filesystem;

std::string ScreenShotManager::directoryPath() { return Directories::PUBLIC_SPACE() + "Oculus/Screenshots/"; }

std::string ScreenShotManager::FileNameFor(std::chrono::system_clock::time_point time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char name[64];
  // The month gets one added because tm_mon counts from zero, and the year is cut to two digits.
  // For example, 5 March 2024, 07:08:09 UTC gives "Screen_24_03_05_07_8_9.jpg".
  std::snprintf(name, sizeof name, "Screen_%02d_%02d_%02d_%02d_%d_%d.jpg", utc.tm_year % 100, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return name;
}

std::string ScreenShotManager::NextFilePath(std::chrono::system_clock::time_point time) {
  const std::string name = FileNameFor(time);
  std::string path = directoryPath() + name;
  // Drops the four characters of ".jpg" so that the number can go in front of the extension.
  const std::string stem = name.substr(0, name.size() - 4);
  std::error_code ec;
  // The error code overload returns false when the check itself fails, so an unreadable folder
  // ends the loop instead of throwing.
  for (int n = 2; fs::exists(path, ec); ++n) path = directoryPath() + stem + "_" + std::to_string(n) + ".jpg";
  return path;
}

void ScreenShotManager::TakeScreenShot(const std::shared_ptr<engine::render::Camera>& camera) {
  Coroutiner::RunCoroutine(Capture(camera));
}

void ScreenShotManager::SetClock(Clock clock) { s_clock = std::move(clock); }

void ScreenShotManager::Reset() {
  s_clock = nullptr;
  s_running = 0;
}

engine::Routine ScreenShotManager::Capture(std::weak_ptr<engine::render::Camera> weakCamera) {
  ++s_running;
  // The destructor lowers the count however the routine ends, early returns included, so each
  // co_return below needs no bookkeeping of its own.
  struct Done {
    ~Done() { --s_running; }
  } done;
  co_await engine::EndOfFrame{};
  // Only a weak pointer is held over the wait, since the scene may drop the camera before the
  // frame ends.
  auto camera = weakCamera.lock();
  if (!engine::IsAlive(camera)) {
    engine::Log::Warning("ScreenShotManager: the camera is gone, no screenshot");
    co_return;
  }
  const int width = engine::Screen::width(), height = engine::Screen::height();
  auto target = std::make_shared<engine::render::RenderTexture>(width, height, 24);
  auto previous = camera->targetTexture;
  camera->targetTexture = target;
  camera->Render();
  // The record names what the picture shows, whatever happens while the file is written.
  const std::string panoId = Pano::SpotLinks::ViewedPanoId();
  const auto galleryId = Pano::SpotLinks::SelectedGalleryId();
  // JPEG has no alpha channel, so the pixels are reduced to three channels before the encoder sees
  // them.
  engine::image::Image pixels = engine::image::WithChannels(target->ReadPixels(), 3);
  // The camera goes back to its own target before the texture is released.
  camera->targetTexture = previous;
  target->Destroy();
  if (pixels.width == 0 || pixels.height == 0) {
    engine::Log::Warning("ScreenShotManager: nothing was rendered, no screenshot");
    co_return;
  }
  const auto now = s_clock ? s_clock() : std::chrono::system_clock::now();
  std::error_code ec;
  fs::create_directories(directoryPath(), ec);
  if (ec) {
    engine::Log::Warning("ScreenShotManager: cannot create " + directoryPath() + ": " + ec.message());
    co_return;
  }
  const std::string path = NextFilePath(now);
  const std::string error = engine::image::WriteJpegFile(path, pixels, 75);
  if (!error.empty()) {
    engine::Log::Warning("ScreenShotManager: cannot write " + path + ": " + error);
    co_return;
  }

  engine::Log::Info("screenshot written to " + path);
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ScreenshotTaken>(panoId, galleryId));
  // The file and its record exist by now, so a Java exception from the scanner is logged and goes
  // no further.
  try {
    engine::android::MediaScannerConnection::scanFile({path});
  } catch (const engine::android::JavaException& e) {
    engine::Log::Warning(std::string("ScreenShotManager: the media scan failed: ") + e.what());
  }
}

}  // namespace Varnok
