// The desktop runner: the phone edition on a Linux desktop. Its options stand in for what
// a phone gets from its platform (folders, screen size) and drive it in tests.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/Directories.h"
#include "DevMode/NetworkConnectionTester.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Timeline.h"
#include "engine/Platform.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDraw.h"
#include "engine/Screen.h"
#include "engine/WebRequestWait.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Desktop.h"
#include "engine/platform/DynamicLinks.h"
#include "engine/platform/Frame.h"
#include "engine/platform/ScriptPlayer.h"
#include "android/Plugins.h"
#include "NetworkService/NetworkService.h"
#include "scenes/Scenes.h"
#include "foundation/startup/BuildInfo.h"

namespace {

struct Options {
  bool headless = false;
  bool verbose = false;
  int width = 540, height = 960;
  long long frames = 0;  // 0: until the window is closed
  double fixedDt = 0;    // 0: real time
  std::string screenshot, logFile, script, link;
  std::string safeArea;  // empty: the whole screen
};

// One line an option, as the README lists them.
const char* kUsage =
    "usage: viewer [OPTION]...\n"
    "The phone edition of the pano viewer on the desktop: the phone's frame in a window, the mouse as\n"
    "the finger, Escape as the back key.\n"
    "\n"
    "  --data-dir DIR       the persistent data folder (default $VIEWER_DATA_DIR, else ~/.local/share/pano-viewer)\n"
    "  --storage-dir DIR    the phone's shared storage, its \"/sdcard/\" (default $VIEWER_STORAGE_DIR,\n"
    "                       else ~/.local/share/pano-viewer-sdcard)\n"
    "  --assets DIR         the app assets (default $VIEWER_ASSETS_DIR, else the source tree's assets/)\n"
    "  --headless           no window (also chosen when there is no display)\n"
    "  --size WxH           the screen in pixels (default 540x960)\n"
    "  --safe-area X,Y,W,H  the part of the screen a notch leaves free (default the whole screen)\n"
    "  --frames N           stop after N frames (default: when the window is closed, or on SIGTERM/SIGINT)\n"
    "  --fixed-dt S         each frame advances S seconds (0 < S <= 10), unthrottled (default real time)\n"
    "  --screenshot FILE    write the last frame to FILE (JPEG for .jpg/.jpeg, else PNG)\n"
    "  --log-file FILE      append the log to FILE instead of the console\n"
    "  --verbose            log the per-item details too (as VIEWER_LOG_LEVEL=debug)\n"
    "  --script FILE        play timed input from FILE, one event a line (click, tap, drag, key, ...)\n"
    "  --link URL           start as if opened with this tour link (an http or https address)\n"
    "  --probe-url URL      the connectivity probe's address (an http or https address)\n"
    "  --help, -h           print this text\n"
    "\n"
    "VIEWER_LOG_LEVEL (debug, info, warning or error; default info) sets what the log shows.\n";

// Argument errors: one line saying what is wrong and where to look; exit status 2.
int Usage(const std::string& why) {
  std::fprintf(stderr, "viewer: %s (see --help)\n", why.c_str());
  return 2;
}

// An absolute http or https address with something after the scheme.
bool IsHttpAddress(const std::string& text) {
  for (const char* scheme : {"http://", "https://"})
    if (text.rfind(scheme, 0) == 0 && text.size() > std::strlen(scheme)) return true;
  return false;
}

// Start-up refusals that are not about the command's form: one line, exit status 2.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "viewer: %s\n", why.c_str());
  return 2;
}

// The whole text as a number, nothing before or after it.
template <class T>
std::optional<T> Number(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// "WxH" with both parts whole numbers of at least 1.
bool ParseSize(const std::string& text, int& width, int& height) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  auto w = Number<int>(text.substr(0, x)), h = Number<int>(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1) return false;
  width = *w, height = *h;
  return true;
}

// "X,Y,W,H": the safe area in pixels from the top-left corner, inside the screen.
bool ParseSafeArea(const std::string& text, int width, int height, engine::Rect& area) {
  int v[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = i < 3 ? text.find(',', start) : text.size();
    if (comma == std::string::npos) return false;
    auto n = Number<int>(text.substr(start, comma - start));
    if (!n || *n < 0) return false;
    v[i] = *n;
    start = comma + 1;
  }
  if (v[2] < 1 || v[3] < 1 || v[0] + v[2] > width || v[1] + v[3] > height) return false;
  area = engine::Rect{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                      static_cast<float>(v[3])};
  return true;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// "a,b,c" -> {"a", "b", "c"}; empty parts dropped.
std::vector<std::string> SplitNames(const char* list) {
  std::vector<std::string> names;
  std::string name;
  for (const char* c = list ? list : ""; ; ++c) {
    if (*c == ',' || *c == 0) {
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (*c == 0) break;
    } else {
      name += *c;
    }
  }
  return names;
}

// The data folder: made when missing, and proved writable by writing into it. Empty text when
// usable, else why not.
std::string CheckDataFolder(const std::string& folder) {
  if (folder.empty()) return "the data folder is empty (it would be the file-system root)";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot use the data folder " + Quoted(folder) + ": " + ec.message();
  if (!std::filesystem::is_directory(folder, ec))
    return "cannot use the data folder " + Quoted(folder) + ": not a folder";
  const std::string probe = folder + "/.write-test-" + std::to_string(getpid());
  if (!engine::files::WriteAllText(probe, "")) {
    const int err = errno;
    return "cannot write into the data folder " + Quoted(folder) + ": " + std::strerror(err ? err : EACCES);
  }
  std::filesystem::remove(probe, ec);
  return {};
}

// The assets folder must be there: the app reads its settings, pictures and layouts from it.
std::string CheckAssetsFolder(const std::string& folder) {
  std::error_code ec;
  if (folder.empty()) return "the assets folder is empty";
  if (!std::filesystem::exists(folder, ec))
    return "cannot use the assets folder " + Quoted(folder) + ": " +
           std::make_error_code(std::errc::no_such_file_or_directory).message();
  if (!std::filesystem::is_directory(folder, ec))
    return "cannot use the assets folder " + Quoted(folder) + ": " +
           std::make_error_code(std::errc::not_a_directory).message();
  return {};
}

// The screenshot's folder must exist and be writable before the run, not after it.
std::string CheckScreenshotPath(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "the screenshot " + Quoted(path) + " is a folder";
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  if (!std::filesystem::is_directory(folder, ec))
    return "cannot write the screenshot " + Quoted(path) + ": the folder " + Quoted(folder) + " does not exist";
  if (access(folder.c_str(), W_OK) != 0)
    return "cannot write the screenshot " + Quoted(path) + ": " + std::strerror(errno);
  return {};
}

std::string WhyUnreadable(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "no such file";
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  return "it cannot be read";
}

}  // namespace

int main(int argc, char** argv) {
  engine::platform::CommandLine::Set(std::vector<std::string>(argv, argv + argc));
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    if (a == "--verbose") {
      o.verbose = true;
      continue;
    }
    const bool takesValue = a == "--data-dir" || a == "--storage-dir" || a == "--assets" || a == "--size" ||
                            a == "--frames" || a == "--fixed-dt" || a == "--screenshot" || a == "--log-file" ||
                            a == "--script" || a == "--link" || a == "--probe-url" || a == "--safe-area";
    if (!takesValue) return Usage("unknown option " + a);
    if (i + 1 >= argc) return Usage(a + " needs a value");
    const std::string v = argv[++i];
    if (a == "--data-dir") {
      if (v.empty()) return Usage("--data-dir needs a folder (an empty one would be the file-system root)");
      engine::platform::SetPersistentDataPath(v);
    } else if (a == "--storage-dir") {
      if (v.empty()) return Usage("--storage-dir needs a folder (an empty one would be the file-system root)");
      engine::platform::SetSharedStorageRoot(v);
    } else if (a == "--assets") {
      if (v.empty()) return Usage("--assets needs a folder");
      engine::platform::SetAssetsPath(v);
    } else if (a == "--size") {
      if (!ParseSize(v, o.width, o.height)) return Usage("--size takes WxH in whole pixels, e.g. 540x960 (got " + v + ")");
    } else if (a == "--frames") {
      auto n = Number<long long>(v);
      if (!n || *n < 1) return Usage("--frames takes a whole number of frames of at least 1 (got " + v + ")");
      o.frames = *n;
    } else if (a == "--fixed-dt") {
      auto dt = Number<double>(v);
      if (!dt || !std::isfinite(*dt) || *dt <= 0 || *dt > 10)
        return Usage("--fixed-dt takes seconds per frame, more than 0 and at most 10 (got " + v + ")");
      o.fixedDt = *dt;
    } else if (a == "--screenshot") {
      if (v.empty()) return Usage("--screenshot needs a file name");
      o.screenshot = v;
    } else if (a == "--log-file") {
      if (v.empty()) return Usage("--log-file needs a file name");
      o.logFile = v;
    } else if (a == "--link") {
      // The link that opened the app: an absolute http(s) address.
      if (!IsHttpAddress(v)) return Usage("--link takes an http or https address (got " + v + ")");
      o.link = v;
    } else if (a == "--probe-url") {
      if (!IsHttpAddress(v)) return Usage("--probe-url takes an http or https address (got " + v + ")");
      Varnok::NetworkConnectionTester::TestUrl = v;
    } else if (a == "--script") {
      if (v.empty()) return Usage("--script needs a file name");
      o.script = v;
    } else if (a == "--safe-area") {
      o.safeArea = v;
    }
  }
  if (const char* level = std::getenv("VIEWER_LOG_LEVEL"); level && *level) {
    auto parsed = engine::Log::ParseLevel(level);
    if (!parsed) return Refuse(std::string("VIEWER_LOG_LEVEL takes debug, info, warning or error (got ") + level + ")");
    engine::Log::SetOutputLevel(*parsed);
  }
  if (o.verbose) engine::Log::SetOutputLevel(engine::LogLevel::Debug);
  engine::Rect safeArea;
  if (!o.safeArea.empty() && !ParseSafeArea(o.safeArea, o.width, o.height, safeArea))
    return Usage("--safe-area takes X,Y,W,H in whole pixels inside the --size screen (got " + o.safeArea + ")");
  if (!o.logFile.empty() && !engine::Log::SetLogFile(o.logFile)) {
    const int err = errno;
    return Refuse("cannot open the log file " + Quoted(o.logFile) + ": " + std::strerror(err ? err : EACCES));
  }
  if (auto why = CheckDataFolder(engine::platform::PersistentDataPath()); !why.empty()) return Refuse(why);
  if (auto why = CheckAssetsFolder(engine::platform::AssetsPath()); !why.empty()) return Refuse(why);
  if (!o.screenshot.empty())
    if (auto why = CheckScreenshotPath(o.screenshot); !why.empty()) return Refuse(why);
  std::shared_ptr<engine::platform::ScriptPlayer> script;
  if (!o.script.empty() && !(script = engine::platform::ScriptPlayer::FromFile(o.script)))
    return Refuse("cannot read the script file " + Quoted(o.script) + ": " + WhyUnreadable(o.script));

  engine::platform::Frame::InstallQuitSignals();
  engine::Screen::SetSize(o.width, o.height);
  engine::Screen::SetSafeArea(safeArea);
  engine::render::RendererConfig rc;
  rc.headless = o.headless;
  rc.width = o.width;
  rc.height = o.height;
  auto renderer = std::make_unique<engine::render::Renderer>(rc);
  auto tooLarge = [&](int largest) {
    return Refuse("--size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                  " is larger than the renderer can make (at most " + std::to_string(largest) + " a side)");
  };
  if (!renderer->Start()) {
    if (int largest = renderer->MaxRenderTargetSize(); largest > 0 && std::max(o.width, o.height) > largest)
      return tooLarge(largest);
    if (o.headless) return Refuse("no GL context could be made, even headless (see the lines above)");
    engine::Log::Warning("no window could be opened; running headless");
    renderer.reset();
    rc.headless = true;
    renderer = std::make_unique<engine::render::Renderer>(rc);
    if (!renderer->Start()) {
      if (int largest = renderer->MaxRenderTargetSize(); largest > 0 && std::max(o.width, o.height) > largest)
        return tooLarge(largest);
      return Refuse("no GL context could be made, even headless (see the lines above)");
    }
  }
  // The window is the phone's screen: it turns when the app asks for the other orientation.
  engine::render::AttachToEngine(*renderer, true);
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
  // The shared sessions' service pump, with the same rule as the HTTP polling.
  Networking::NetworkService::InstallFramePump(
      std::chrono::milliseconds(o.fixedDt > 0 ? std::max(1, static_cast<int>(o.fixedDt * 1000)) : 0));
  scenes::RegisterScenes();
  // What bench_waits reads: when each frame started and was shown, and what happened in it.
  if (const char* timeline = std::getenv("VIEWER_TIMELINE"); timeline && *timeline)
    if (!engine::Timeline::Start(timeline, SplitNames(std::getenv("VIEWER_TIMELINE_WATCH"))))
      return Refuse("cannot write the timeline file " + Quoted(timeline));
  // A link the app was opened with arrives as a perfect-match dynamic link.
  if (!o.link.empty()) engine::platform::DynamicLinks::Deliver(o.link);
  engine::SceneManager::LoadScene(scenes::kSplash);
  e.Run(o.frames, o.fixedDt);
  int status = 0;
  if (!o.screenshot.empty()) {
    auto err = renderer->SaveFrame(o.screenshot);
    if (err.empty()) {
      engine::Log::Info("screenshot written to " + o.screenshot);
    } else {
      engine::Log::Error("screenshot failed: " + err);
      status = 1;
    }
  }
  const std::string ran = "quit after " + std::to_string(engine::Time::frameCount()) + " frames in scene " +
                          std::to_string(engine::SceneManager::activeBuildIndex());
  // The scene's objects and the app's static state (content, caches) go while the renderer
  // still runs, so their textures and meshes are released rather than left to the GL
  // context's end.
  scenes::EndApp(*renderer);
  engine::ui::ShutdownUiDrawing();
  engine::render::DetachFromEngine();
  renderer.reset();
  engine::Log::Info(ran);
  return status;
}
