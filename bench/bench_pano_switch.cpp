// Peak resident memory of switching between two 8192 x 4096 JPEG panos through the memory
// manager and the viewer manager, headless, against a bare program step that uploads the
// two pictures as textures through the same texture plug-in with the same settings.
//
// Each side runs in a fresh child process (this program started again with --phase), so
// that neither inherits the other's heap; its peak is the kernel's VmHWM. The pictures
// are made with TurboJPEG when the benchmark starts. Prints the peak after each switch,
// both peaks and, last, "ratio X.XX" (switching over bare).
//
//   bench_pano_switch [--quick] [--switches N] [--size WxH]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/image/Codec.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/requests/Process.h"
#include "viewer/PanoLoading/PanoMemoryManager.h"
#include "viewer/PanoLoading/PanoProcessSteps.h"
#include "viewer/TextureLoading/AndroidTexturePlugin.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/TextureLoading/TextureUnloader.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"
#include "viewer/libraries/PanoLibrary.h"

namespace {

using namespace Varnok::Pano;

// Finds the line that begins with `key` and reads its number: n + 1 skips the key and its colon,
// atol skips the blanks and stops at the unit. "VmHWM:   5120 kB" gives 5120. A key that is not
// there gives -1.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}
// The kernel's high-water mark covers the time between two samples as well, so a short spike
// during a load is counted although nobody reads it at that moment.
long PeakKb() { return StatusKb("VmHWM"); }
long RssKb() { return StatusKb("VmRSS"); }

// One frame, unthrottled, with the real time since the last one as its delta (the
// plug-ins' time-outs are in frame time).
void Frame() {
  using Clock = std::chrono::steady_clock;
  // Starts at the first call, whose delta is therefore close to zero and is raised to the 1e-4 s
  // minimum below.
  static Clock::time_point last = Clock::now();
  const auto now = Clock::now();
  engine::Engine::Get().Step(std::max(1e-4, std::chrono::duration<double>(now - last).count()));
  last = now;
}

// Drives the frames itself while it waits, since the loads and the viewer advance only when the
// engine is stepped. False means the time ran out.
bool StepUntil(const std::function<bool()>& done, double seconds = 120) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Frame();
  }
  return true;
}

// A picture with detail everywhere, so the JPEG is of a realistic size.
bool WritePano(const std::string& path, int width, int height, int seed) {
  auto image = engine::image::Image::Make(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.At(x, y);
      // With seed 1 red starts at 80 on the left edge and wraps past 255, so the two pictures
      // differ in content.
      p[0] = static_cast<uint8_t>((x * 255 / width + seed * 80) & 255);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = static_cast<uint8_t>((((x >> 5) ^ (y >> 5)) + seed) & 1 ? 210 : 30);
    }
  return engine::image::WriteJpegFile(path, image, 85).empty();
}

// Sets up the engine, renderer and texture plug-in for one phase and takes them down again.
// Declare it first in a phase: locals are destroyed in reverse order, so everything made after it
// goes while the renderer still runs.
struct Runtime {
  std::unique_ptr<engine::render::Renderer> renderer;
  Runtime() {
    engine::Engine::Get().Reset();
    Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
    engine::render::RendererConfig config;
    config.width = 256;
    config.height = 256;
    renderer = std::make_unique<engine::render::Renderer>(config);
    renderer->Start();
    engine::render::AttachToEngine(*renderer);
    // The plug-in is put in place before the controller is first asked for, and before any frame
    // runs.
    TexturePluginsController::Plugin() = std::make_shared<AndroidTexturePlugin>();
    TexturePluginsController::Instance();
    for (int i = 0; i < 3; ++i) Frame();
  }
  // Resets the engine while the renderer is still attached, then detaches, then frees it. Freeing
  // the renderer first would leave the engine attached to a destroyed object.
  ~Runtime() {
    engine::Engine::Get().Reset();
    engine::render::DetachFromEngine();
    renderer.reset();
  }
};

std::shared_ptr<Picture> JpegPicture(const std::string& path) {
  return std::make_shared<Picture>(path, FileSource::Local, "image/jpeg", 1, 1);
}

// The bare step: both pictures uploaded as textures, with the settings the pano load uses.
int RunBare(const std::string& a, const std::string& b) {
  Runtime runtime;
  std::vector<std::shared_ptr<Picture>> pictures = {JpegPicture(a), JpegPicture(b)};
  int answered = 0;
  bool ok = true;
  for (auto& picture : pictures) {
    // The callback writes to locals by reference, which holds because this function keeps stepping
    // frames until the answer has come.
    PanoPictureRequests::Load(picture, true, [&](bool success) {
      ++answered;
      ok = ok && success;
    });
    // Loads one picture at a time: the address difference is the picture's index, so the first
    // wait ends at one answer and the second at two. A failed load counts as an answer too, which
    // is why `ok` is checked after the loop.
    if (!StepUntil([&] { return answered == static_cast<int>(&picture - &pictures[0]) + 1; })) return 1;
  }
  for (int i = 0; i < 10; ++i) Frame();
  if (!ok) {
    std::fprintf(stderr, "bare: a picture failed to load\n");
    return 1;
  }
  // The parent process searches for this exact text in PeakOf. It is printed before the unloading,
  // while both textures are still held.
  std::printf("peak_kb %ld\n", PeakKb());
  for (auto& picture : pictures) TextureUnloader::Instance()->UnloadPictureFromFile(picture, nullptr, true);
  for (int i = 0; i < 10; ++i) Frame();
  return 0;
}

// Switches through the memory manager and the viewer manager, as the content manager does.
int RunSwitches(const std::string& a, const std::string& b, int switches) {
  Runtime runtime;
  auto rig = PanoViewerRig::Build();
  PanoViewerRig::AddEyeCameras(rig.player);
  PanoLibrary library;
  // Declared after the library it is given, so it is destroyed before it.
  PanoMemoryManager memory(library);
  auto viewer = rig.manager;
  bool failed = false;
  memory.E_OnSelectedPanoLoaded += [viewer](const std::shared_ptr<Varnok::Pano::Pano>& pano) { viewer->ViewPano(pano); };
  // Setting `failed` ends the wait below at the next check, instead of letting it run to its time
  // limit.
  memory.E_OnSelectedPanoNotSet += [&](const std::shared_ptr<Varnok::Pano::Pano>&) {
    failed = true;
    viewer->OnLoadingPanoIntoMemoryFailure();
  };
  std::vector<std::shared_ptr<Varnok::Pano::Pano>> panos;
  for (const auto& [id, path] : {std::pair{"a", a}, std::pair{"b", b}}) {
    panos.push_back(std::make_shared<Varnok::Pano::Pano>(id, std::nullopt, PanoType::SphericalMonoStandard,
                                                         JpegPicture(path), nullptr, nullptr, nullptr, false,
                                                         ContentAttribute::Hidden));
    library.Add(panos.back());
  }
  for (int i = 1; i <= switches; ++i) {
    // Counting from 1 makes odd switches show b and even ones a, so after switch 2 each pano has
    // been loaded once.
    auto pano = panos[static_cast<size_t>(i % 2)];
    // The pano on show is released for removal before the next one is selected; on the first
    // switch none has been selected yet.
    memory.FlagCurrentPanoAsReadyForRemoval();
    memory.TrySetSelectedPano(pano);
    // Waits for the whole chain to settle: the viewer is ready, nothing is loading, no one-shot
    // ready handler is pending, and the selected pano is the one asked for. Viewer readiness alone
    // could already be true before the switch has begun.
    const bool done = StepUntil([&] {
      return failed || (viewer->IsReadyToViewNewPano() && memory.L_LoadingPanos().empty() &&
                        !viewer->E_OneShonOnReadyToViewNewPano && memory.SelectedPano == pano);
    });
    if (!done || failed) {
      std::fprintf(stderr, "switch %d did not complete\n", i);
      return 1;
    }
    for (int f = 0; f < 5; ++f) Frame();  // the removal runs
    // HwmAfterSwitch looks up this line by its wording and spacing, so the two have to change
    // together.
    std::printf("switch %d hwm_kb %ld rss_kb %ld\n", i, PeakKb(), RssKb());
    std::fflush(stdout);
  }
  // Printed before the clean-up, so that work cannot add to the reported peak.
  std::printf("peak_kb %ld\n", PeakKb());
  memory.FlagCurrentPanoAsReadyForRemoval();
  memory.TrySetSelectedPano(nullptr);
  viewer->ViewPanoInstantly(panos[0], true);
  for (int i = 0; i < 10; ++i) Frame();
  rig.DestroyMeshes();
  return 0;
}

// Runs this program with the arguments and returns its output; empty on failure.
std::string RunChild(const std::string& args) {
  char self[4096] = {};
  // Finds the running program whatever the working directory or argv[0]. readlink adds no
  // terminator, hence the zeroed buffer, the spare byte and the explicit length below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  const std::string command = "'" + std::string(self, static_cast<size_t>(n)) + "' " + args;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  // A line longer than the buffer arrives in pieces and is joined again by appending. Reading to
  // the end before pclose keeps the child from blocking on a full pipe.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // Output of a child that exits with an error is dropped, so a partial run is never taken for a
  // result. Its stderr is not captured and still reaches the terminal.
  return pclose(pipe) == 0 ? out : "";
}

long PeakOf(const std::string& output) {
  // Takes the last match; the 8 below is the length of this search text.
  const auto at = output.rfind("peak_kb ");
  return at == std::string::npos ? -1 : std::atol(output.c_str() + at + 8);
}

long HwmAfterSwitch(const std::string& output, int i) {
  // The text after the number keeps switch 2 from matching the line of switch 20.
  const std::string key = "switch " + std::to_string(i) + " hwm_kb ";
  const auto at = output.find(key);
  return at == std::string::npos ? -1 : std::atol(output.c_str() + at + key.size());
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int switches = 20, width = 8192, height = 4096;
  std::string phase, a, b;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--quick") {
      quick = true;
    } else if (arg == "--switches") {
      switches = std::atoi(next().c_str());
    } else if (arg == "--size") {
      std::sscanf(next().c_str(), "%dx%d", &width, &height);
    } else if (arg == "--phase") {
      phase = next();
    } else if (arg == "--a") {
      a = next();
    } else if (arg == "--b") {
      b = next();
    }
  }
  // Child processes leave here with the files they were given, before the code below that makes
  // and removes pictures.
  if (phase == "bare") return RunBare(a, b);
  if (phase == "switch") return RunSwitches(a, b, switches);

  if (quick) {
    switches = 4;
    width = 1024;
    height = 512;
  }
  // The growth figure reads the line of switch 2, so there have to be at least two.
  if (switches < 2) switches = 2;
  char folder[] = "/tmp/bench_pano_switch_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  a = std::string(folder) + "/a.jpg";
  b = std::string(folder) + "/b.jpg";
  int status = 1;
  if (WritePano(a, width, height, 0) && WritePano(b, width, height, 1)) {
    std::printf("two %dx%d JPEG panos, %d switches\n", width, height, switches);
    const std::string files = " --a '" + a + "' --b '" + b + "'";
    const std::string bare = RunChild("--phase bare" + files);
    // Starts only after the bare child has ended, so the phases do not compete for memory. The
    // switch count is passed on after --quick and the minimum have been applied.
    const std::string switching = RunChild("--phase switch --switches " + std::to_string(switches) + files);
    const long barePeak = PeakOf(bare), switchPeak = PeakOf(switching);
    // A failed child returned empty output, which PeakOf turns into -1.
    if (barePeak > 0 && switchPeak > 0) {
      std::fputs(switching.c_str(), stdout);
      // By switch 2 both panos have been loaded, so a later rise is memory gained by repeating the
      // same work. With exactly two switches both values are the same line and the growth is 0.
      const long after2 = HwmAfterSwitch(switching, 2), afterLast = HwmAfterSwitch(switching, switches);
      std::printf("peak after switch 2: %ld kB, after switch %d: %ld kB (growth %ld kB)\n", after2, switches, afterLast,
                  afterLast - after2);
      std::printf("switching peak %ld kB, bare two-texture peak %ld kB\n", switchPeak, barePeak);
      // Peaks of 600000 kB and 400000 kB print as 1.50; without the casts the integer division
      // would give 1.
      std::printf("ratio %.2f\n", static_cast<double>(switchPeak) / static_cast<double>(barePeak));
      status = 0;
    } else {
      std::fprintf(stderr, "a phase failed\n");
    }
  }
  // The pictures go first, because rmdir removes only an empty folder. This also runs when a
  // picture could not be written or a phase failed.
  std::remove(a.c_str());
  std::remove(b.c_str());
  rmdir(folder);
  return status;
}
