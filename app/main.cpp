// The desktop runner: the phone edition on a Linux desktop. Its options stand in for what
// a phone gets from its platform (folders, screen size) and drive it in tests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/Directories.h"
#include "DevMode/NetworkConnectionTester.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDraw.h"
#include "engine/Screen.h"
#include "engine/WebRequestWait.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Frame.h"
#include "engine/platform/ScriptPlayer.h"
#include "android/Plugins.h"
#include "scenes/Scenes.h"
#include "foundation/startup/BuildInfo.h"

namespace {

struct Options {
  bool headless = false;
  int width = 540, height = 960;
  long long frames = 0;
  double fixedDt = 0;
  std::string screenshot, logFile, script;
};

int Usage(const char* why) {
  std::fprintf(stderr,
               "viewer: %s\n"
               "usage: viewer [--data-dir DIR] [--storage-dir DIR] [--assets DIR] [--headless]\n"
               "              [--size WxH] [--frames N] [--fixed-dt S] [--screenshot FILE]\n"
               "              [--log-file FILE] [--script FILE] [--probe-url URL]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--data-dir" && value(v)) {
      engine::platform::SetPersistentDataPath(v);
    } else if (a == "--storage-dir" && value(v)) {
      engine::platform::SetSharedStorageRoot(v);
    } else if (a == "--assets" && value(v)) {
      engine::platform::SetAssetsPath(v);
    } else if (a == "--size" && value(v)) {
      if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
        return Usage("--size takes WxH");
    } else if (a == "--frames" && value(v)) {
      o.frames = std::atoll(v.c_str());
    } else if (a == "--fixed-dt" && value(v)) {
      o.fixedDt = std::atof(v.c_str());
    } else if (a == "--screenshot" && value(v)) {
      o.screenshot = v;
    } else if (a == "--log-file" && value(v)) {
      o.logFile = v;
    } else if (a == "--probe-url" && value(v)) {
      Varnok::NetworkConnectionTester::TestUrl = v;
    } else if (a == "--script" && value(v)) {
      o.script = v;
    } else {
      return Usage(("unknown or incomplete option " + a).c_str());
    }
  }
  if (!o.logFile.empty() && !engine::Log::SetLogFile(o.logFile)) return Usage("cannot open the log file");
  std::shared_ptr<engine::platform::ScriptPlayer> script;
  if (!o.script.empty() && !(script = engine::platform::ScriptPlayer::FromFile(o.script)))
    return Usage("cannot read the script file");

  engine::Screen::SetSize(o.width, o.height);
  engine::render::RendererConfig rc;
  rc.headless = o.headless;
  rc.width = o.width;
  rc.height = o.height;
  auto renderer = std::make_unique<engine::render::Renderer>(rc);
  if (!o.headless && !renderer->Start()) {
    engine::Log::Warning("no window could be opened; running headless");
    renderer.reset();
    rc.headless = true;
    renderer = std::make_unique<engine::render::Renderer>(rc);
  }
  engine::render::AttachToEngine(*renderer);
  engine::ui::InstallUiDrawing();
  auto& e = engine::Engine::Get();
  // The phone's platform stand-ins: the maker's Android classes, input and the script.
  engine::platform::DeviceInfo::SetBundleIdentifier(Varnok::BuildInfo::BundleIdentifier);
  engine::platform::DeviceInfo::SetAppVersion(Varnok::BuildInfo::Version);
  native::android::RegisterPlugins();
  engine::platform::ScriptPlayer::SetCurrent(script);
  engine::platform::Frame::Install();
  // A fixed delta runs the loop unthrottled; a frame with requests in flight then waits up
  // to one frame's time for them, so requests take app time as they would on a device.
  engine::http::InstallFramePolling(
      std::chrono::milliseconds(o.fixedDt > 0 ? std::max(1, static_cast<int>(o.fixedDt * 1000)) : 0));
  scenes::RegisterScenes();
  engine::SceneManager::LoadScene(scenes::kSplash);
  e.Run(o.frames, o.fixedDt);
  if (!o.screenshot.empty()) {
    auto err = renderer->SaveFramePng(o.screenshot);
    if (err.empty())
      engine::Log::Info("screenshot written to " + o.screenshot);
    else
      engine::Log::Error("screenshot failed: " + err);
  }
  engine::ui::ShutdownUiDrawing();
  engine::render::DetachFromEngine();
  engine::Log::Info("quit after " + std::to_string(engine::Time::frameCount()) + " frames in scene " +
                    std::to_string(engine::SceneManager::activeBuildIndex()));
  return 0;
}
