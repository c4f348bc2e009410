// The desktop runner: the phone edition on a Linux desktop. Its options stand in for what
// a phone gets from its platform (folders, screen size) and drive it in tests.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Directories.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Screen.h"
#include "scenes/Scenes.h"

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
               "              [--log-file FILE] [--script FILE]\n",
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
    } else if (a == "--script" && value(v)) {
      o.script = v;
    } else {
      return Usage(("unknown or incomplete option " + a).c_str());
    }
  }
  if (!o.logFile.empty() && !engine::Log::SetLogFile(o.logFile)) return Usage("cannot open the log file");

  engine::Screen::SetSize(o.width, o.height);
  auto& e = engine::Engine::Get();
  scenes::RegisterScenes();
  engine::SceneManager::LoadScene(scenes::kSplash);
  e.Run(o.frames, o.fixedDt);
  engine::Log::Info("quit after " + std::to_string(engine::Time::frameCount()) + " frames in scene " +
                    std::to_string(engine::SceneManager::activeBuildIndex()));
  return 0;
}
