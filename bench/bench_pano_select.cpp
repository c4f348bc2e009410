// From the selection of an 8192 x 4096 JPEG pano to the viewer's ready notice, through the
// content manager, the memory manager, the texture plug-in and the viewer manager,
// headless; against a bare decode (TurboJPEG) and texture upload of the same file in the
// same run. The panos use the cross-fade style: the load starts at once and the viewer
// cross-fades for 0.5 s once the pano is resident, so the floor is the bare load followed by
// that fade. Prints each selection, the medians and, last, "ratio X.XX" = total / floor.
// The pictures are made with TurboJPEG when the benchmark starts.
//
//   bench_pano_select [--quick] [--rounds N] [--size WxH]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "android/Plugins.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/image/Codec.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "foundation/Settings/SettingsManager.h"
#include "viewer/ContentManagement/ContentLoader.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/TextureLoading/AndroidTexturePlugin.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"

namespace {

using namespace Varnok::Pano;
using Clock = std::chrono::steady_clock;

// Only the floor's arithmetic and the printed text use this value; it does not set the viewer's
// fade, so a change of the fade length there has to be repeated here. A bare load of 0.3 s gives a
// floor of 0.8 s.
constexpr double kCrossFadeSeconds = 0.5;

// Steps the engine by the real time since the previous call, so a fade measured in engine time
// takes its true length on the wall clock. The first call sets `last` itself, and the 1e-4 s
// minimum keeps its delta above zero.
void Frame() {
  static Clock::time_point last = Clock::now();
  const auto now = Clock::now();
  engine::Engine::Get().Step(std::max(1e-4, std::chrono::duration<double>(now - last).count()));
  last = now;
}

// `done` is tested before each frame, so a condition that already holds costs no step. The
// deadline is checked only between frames; one long frame can overrun it.
bool StepUntil(const std::function<bool()>& done, double seconds = 120) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    Frame();
  }
  return true;
}

bool WritePano(const std::string& path, int width, int height, int seed) {
  auto image = engine::image::Image::Make(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.At(x, y);
      // The seed shifts red by 80 and the mask wraps it: seven eighths across the picture red is
      // 223, and with seed 1 it becomes 303 & 255 = 47.
      p[0] = static_cast<uint8_t>((x * 255 / width + seed * 80) & 255);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      // Blue is a checkerboard of 32-pixel tiles, and seed 1 swaps its two shades. At x = 40, y =
      // 10 the tiles are 1 and 0, so seed 0 gives 210 and seed 1 gives 30.
      p[2] = static_cast<uint8_t>((((x >> 5) ^ (y >> 5)) + seed) & 1 ? 210 : 30);
    }
  // The writer's result is empty on success, which turns into true here.
  return engine::image::WriteJpegFile(path, image, 85).empty();
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Sorts its own copy, so the caller's order stays. With an even count it takes the upper of the
// two middle values: in a quick run of two rounds that is the larger one.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Decode and upload, as a program without any viewer would do it.
double BareLoad(engine::render::Renderer& renderer, const std::string& path) {
  // The clock starts before the file is opened, so reading it counts as part of the bare load.
  const auto start = Clock::now();
  auto decoded = engine::image::DecodeFile(path);
  if (!decoded) return -1;
  auto texture = std::make_shared<engine::render::Texture2D>(1, 1, engine::render::TextureFormat::RGB24, false);
  texture->SetImage(decoded.image);
  texture->Apply(false, true);
  // The handle becomes non-zero only once the texture exists on the render side, so frames have to
  // be stepped while waiting for it.
  if (!StepUntil([&] { return texture->NativeHandle() != 0; })) return -1;
  renderer.RunBlocking([] { return 0; });  // the upload has reached the GPU
  // Read before the texture is destroyed, to keep the release out of the measured time.
  const double seconds = Seconds(start);
  texture->DestroyImmediate();
  return seconds;
}

// Builds a pano over a local file already marked as downloaded, so that selecting it needs no
// network. The style and the status are set before Setup() runs.
std::shared_ptr<Pano> MakePano(const std::string& id, const std::string& path) {
  auto picture = std::make_shared<Picture>(path, FileSource::Local, "image/jpeg", 1, 1);
  auto pano = std::make_shared<Pano>(id, std::nullopt, PanoType::SphericalMonoStandard, picture, nullptr, nullptr,
                                     nullptr, false, ContentAttribute::Hidden);
  pano->FadeStyle = FadeStyle::CrossFade;
  pano->DownloadStatus = DownloadStatus::Downloaded;
  pano->Setup();
  return pano;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int rounds = 5, width = 8192, height = 4096;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` on to the value, so the loop does not look at that value again as an option.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--quick") quick = true;
    else if (arg == "--rounds") rounds = std::max(1, std::atoi(next().c_str()));
    else if (arg == "--size") std::sscanf(next().c_str(), "%dx%d", &width, &height);
  }
  // Applied after all arguments are read, so --quick overrides --rounds and --size wherever they
  // stand on the command line.
  if (quick) {
    rounds = 2;
    width = 1024;
    height = 512;
  }
  // mkdtemp replaces the X's in place, so this has to be a writable array and not a string
  // literal.
  char folder[] = "/tmp/bench_pano_select_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  engine::platform::SetPersistentDataPath(dir + "/data");
  engine::platform::SetAssetsPath(dir + "/assets");
  const std::string a = dir + "/a.jpg", b = dir + "/b.jpg";
  if (!WritePano(a, width, height, 0) || !WritePano(b, width, height, 1)) return 1;
  std::printf("%dx%d JPEG panos, %d selections, cross-fade style\n", width, height, rounds);

  engine::Engine::Get().Reset();
  Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
  native::android::RegisterPlugins();
  engine::render::RendererConfig config;
  config.width = 256;
  config.height = 256;
  auto renderer = std::make_unique<engine::render::Renderer>(config);
  if (!renderer->Start()) return 1;
  // The renderer has to be running before the engine is tied to it; the frames stepped below rely
  // on both.
  engine::render::AttachToEngine(*renderer);
  TexturePluginsController::Plugin() = std::make_shared<AndroidTexturePlugin>();
  TexturePluginsController::Instance();
  auto rig = PanoViewerRig::Build();
  PanoViewerRig::AddEyeCameras(rig.player);
  ContentLoader::FinalWaitSeconds = 0;
  auto manager = engine::Object::Create("ContentManager")->AddComponent<ContentManager>();
  manager->PanoViewerManager = rig.manager;
  manager->PlayerTransform = rig.player;
  // These frames let the new objects start up before the first selection is timed.
  for (int i = 0; i < 5; ++i) Frame();

  std::vector<std::shared_ptr<Pano>> panos = {MakePano("a", a), MakePano("b", b)};
  for (auto& p : panos) manager->AddContentToLibrary(p);
  std::shared_ptr<PanoramicContent> readyFor;
  ContentManager::E_ReadyToViewNewPano += [&](const std::shared_ptr<PanoramicContent>& p) { readyFor = p; };

  std::vector<double> totals, bares;
  int status = 0;
  for (int i = 0; i < rounds && status == 0; ++i) {
    // Alternates a, b, a and so on, so each selection after the first replaces a different pano.
    auto pano = panos[static_cast<size_t>(i % 2)];
    readyFor = nullptr;
    const auto start = Clock::now();
    manager->OnPanoSelected(pano);
    if (!StepUntil([&] { return readyFor == pano; })) {
      std::fprintf(stderr, "selection %d did not reach the ready notice\n", i + 1);
      status = 1;
      break;
    }
    // Taken at the ready notice; the waiting and the extra frames that follow are not part of the
    // total.
    const double total = Seconds(start);
    StepUntil([&] { return manager->IsReadyToLoadContent(); });
    for (int f = 0; f < 5; ++f) Frame();  // the previous pano is released
    const double bare = BareLoad(*renderer, pano->Image()->FilePath);
    if (bare <= 0) {
      std::fprintf(stderr, "bare load %d failed\n", i + 1);
      status = 1;
      break;
    }
    // Both lists grow only when both measurements succeeded, so they stay equally long.
    totals.push_back(total);
    bares.push_back(bare);
    std::printf("selection %d: total %.3f s, floor %.3f s (bare decode and upload %.3f s, then the %.1f s fade)\n",
                i + 1, total, bare + kCrossFadeSeconds, bare, kCrossFadeSeconds);
    std::fflush(stdout);
  }
  if (status == 0) {
    // Each side's median is taken on its own and the ratio is made from the two. Medians of 1.2 s
    // in total and 0.5 s bare give a floor of 1.0 s and a ratio of 1.20.
    const double total = Median(totals), floor = Median(bares) + kCrossFadeSeconds;
    std::printf("median total %.3f s, median floor %.3f s\n", total, floor);
    std::printf("ratio %.2f\n", total / floor);
  }
  // The engine is reset while the renderer is still running and attached; the renderer is detached
  // before it is destroyed, so the engine is not left tied to a dead one.
  engine::Engine::Get().Reset();
  rig.DestroyMeshes();
  engine::render::DetachFromEngine();
  renderer.reset();
  TexturePluginsController::Plugin() = nullptr;
  std::system(("rm -rf '" + dir + "'").c_str());
  return status;
}
