/*
 * Renders a camera into an offscreen texture at the end of the frame, strips the pixels to three
 * channels and writes them as a JPEG. TakeScreenShot picks the camera and starts the Capture
 * routine, which does the rest and asks DirectoryPath and FileName where to write. Each failure
 * ends the routine early, so OnScreenshotSaved hears of written files only.
 */
#include "ui/ScreenShotManager.h"

#include <cstdio>
#include <ctime>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Screen.h"
#include "engine/Wait.h"
#include "engine/image/Codec.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok {

namespace {
// Takes a weak reference so that the waiting routine does not keep the camera alive; a camera gone
// by the end of the frame means no picture.
engine::Routine Capture(std::weak_ptr<engine::render::Camera> weak) {
  co_await engine::EndOfFrame{};
  auto camera = weak.lock();
  if (!engine::IsAlive(camera)) co_return;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  auto target = std::make_shared<engine::render::RenderTexture>(w, h, 24);
  // The camera's own target is put back right after the read and before the first early exit, so a
  // failed capture does not leave it drawing offscreen.
  const auto previous = camera->targetTexture;
  camera->targetTexture = target;
  camera->Render();
  engine::image::Image rgba = target->ReadPixels();
  camera->targetTexture = previous;
  if (rgba.Empty()) {
    engine::Log::Warning("screenshot: the camera could not be read");
    co_return;
  }
  engine::image::Image rgb = engine::image::Image::Make(rgba.width, rgba.height, 3);
  // Copies the first three channels and drops the rest: with four channels, pixel 2 is read from
  // index 8 and written at index 6.
  for (size_t i = 0, n = static_cast<size_t>(rgba.width) * rgba.height; i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb.pixels[i * 3 + c] = rgba.pixels[i * rgba.channels + c];
  const std::string dir = ScreenShotManager::DirectoryPath();
  if (!engine::files::CreateDirectories(dir)) {
    engine::Log::Warning("screenshot: the folder cannot be made");
    co_return;
  }
  const std::string path = dir + ScreenShotManager::FileName(std::chrono::system_clock::now());
  if (const std::string error = engine::image::WriteJpegFile(path, rgb, 75); !error.empty()) {
    engine::Log::Warning("screenshot: " + error);
    co_return;
  }
  if (ScreenShotManager::OnScreenshotSaved) ScreenShotManager::OnScreenshotSaved(path);
}
}  // namespace

std::string ScreenShotManager::FileName(std::chrono::system_clock::time_point utc) {
  const std::time_t t = std::chrono::system_clock::to_time_t(utc);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char name[64];
  // Minute 7 and second 5 end the name in "_7_5.jpg"; tm_year counts from 1900, so 124 gives "24".
  std::snprintf(name, sizeof name, "Screen_%02d_%02d_%02d_%02d_%d_%d.jpg", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return name;
}

std::string ScreenShotManager::DirectoryPath() {
  std::string root = engine::platform::SharedStorageRoot();
  // An empty root gets no slash, which leaves the path relative instead of starting at "/".
  if (!root.empty() && root.back() != '/') root += '/';
  return root + directoryPath;
}

void ScreenShotManager::TakeScreenShot(std::shared_ptr<engine::render::Camera> camera) {
  if (!camera) camera = engine::render::Camera::main();
  if (!camera) return;
  Coroutiner::RunCoroutine(Capture(camera));
}

}  // namespace Varnok
