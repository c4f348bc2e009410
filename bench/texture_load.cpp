// Loads one 8192 x 4096 JPEG through the JPEG texture plug-in (from the hand-over to the
// delivery of the tile, resident as a GPU texture) and, in the same process, times a bare
// tjDecompress2 of the same file to RGBA into a fresh buffer. Prints both medians and, last,
// "ratio X.XX" (plug-in over bare decode).
//
//   bench_texture_load [--quick] [--iterations N] [--tiles COLSxROWS]
//
// The picture is made at run time: forest.jpg repeated 8 x 4 times (the detail of a real
// photo at full resolution), encoded at quality 90.
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/image/Codec.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "viewer/TextureLoading/AndroidTexturePlugin.h"
#include "viewer/TextureLoading/TexturePluginsController.h"

namespace {

using Clock = std::chrono::steady_clock;
using Varnok::Pano::TexturePluginsController;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Needs at least one sample. main calls it only with status 0, when both vectors hold one value
// per iteration.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool MakePicture(const std::string& path) {
  auto source = engine::image::DecodeFile(std::string(VIEWER_SOURCE_DIR) + "/tests/fixtures/images/forest.jpg");
  if (!source) {
    std::fprintf(stderr, "forest.jpg: %s\n", source.error.c_str());
    return false;
  }
  const auto& s = source.image;
  auto big = engine::image::Image::Make(8192, 4096, 3);
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      // The remainders repeat the source in both directions without scaling. With a 1024 x 1024
      // source, pixel (1500, 1030) is read from (476, 6).
      const uint8_t* p = s.At(x % s.width, y % s.height);
      uint8_t* q = big.At(x, y);
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
    }
  }
  const std::string error = engine::image::WriteJpegFile(path, big, 90);
  if (!error.empty()) std::fprintf(stderr, "encode: %s\n", error.c_str());
  return error.empty();
}

// Frames with the real elapsed time, unthrottled, until done() or the limit.
bool StepUntil(const std::function<bool()>& done, double limitSeconds) {
  auto last = Clock::now();
  const auto end = last + std::chrono::duration<double>(limitSeconds);
  // The condition is tested before the limit, so a result that is already there succeeds without a
  // frame. The limit is checked only between frames; one long Step can overrun it.
  while (!done()) {
    if (Clock::now() > end) return false;
    auto now = Clock::now();
    // The step is the time since the previous frame began, but at least 0.0001 s, so the first
    // pass, where almost no time has gone by, still moves the engine's clock forward.
    engine::Engine::Get().Step(std::max(1e-4, std::chrono::duration<double>(now - last).count()));
    last = now;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = 7, cols = 1, rows = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) {
      iterations = 1;
    } else if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
      iterations = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--tiles") && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &cols, &rows) == 2) {
    } else {
      // A --tiles value that does not parse also ends up here: 4x2 sets cols to 4 and rows to 2,
      // while a bare 4 converts only one number.
      std::fprintf(stderr, "usage: %s [--quick] [--iterations N] [--tiles COLSxROWS]\n", argv[0]);
      return 2;
    }
  }

  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench_texture_load-" + std::to_string(::getpid()) + ".jpg"))
                               .string();
  if (!MakePicture(path)) return 1;
  // Read once, ahead of the timing. The plug-in is given the path and the bare decode these bytes,
  // so reading the file is never part of the bare figure.
  const auto file = engine::files::ReadAllBytes(path);
  std::printf("picture 8192x4096, %zu bytes, %dx%d tiles\n", file->size(), cols, rows);

  engine::Engine::Get().Reset();
  engine::render::RendererConfig config;
  config.width = 64;
  config.height = 64;
  engine::render::Renderer renderer(config);
  if (!renderer.Start()) return 1;
  engine::render::AttachToEngine(renderer);
  TexturePluginsController::Plugin() = std::make_shared<Varnok::Pano::AndroidTexturePlugin>();
  auto controller = TexturePluginsController::Instance();
  // These frames run before the first measurement, so work they carry out is not charged to the
  // first load.
  for (int i = 0; i < 3; ++i) engine::Engine::Get().Step(1.0 / 60);

  // One decompressor serves all iterations; creating it is not part of the bare time.
  tjhandle tj = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  tjDecompressHeader3(tj, file->data(), static_cast<unsigned long>(file->size()), &width, &height, &subsampling,
                      &colorspace);

  std::vector<double> plugin, bare;
  // A non-zero status leaves the loop but not main: the handle, the picture and the engine link
  // are still cleaned up below before it is returned.
  int status = 0;
  for (int i = 0; i < iterations && status == 0; ++i) {
    // The plug-in: hand-over to delivery.
    Varnok::Pano::TextureArray tiles;
    bool delivered = false;
    Varnok::Pano::TextureLoadSettings settings(true, false, false, 1, cols, rows, engine::render::FilterMode::Bilinear,
                                               "image/jpeg");
    const auto start = Clock::now();
    controller->LoadTextures(path, settings,
                             Varnok::Pano::MakeCallback<Varnok::Pano::TexturesCallback>([&](const auto& textures) {
                               tiles = textures;
                               delivered = true;
                             }));
    if (!StepUntil([&] { return delivered; }, 60)) {
      std::fprintf(stderr, "the plug-in did not deliver\n");
      status = 1;
      break;
    }
    // Taken before the tiles are checked and removed. Since delivery is noticed between frames,
    // the figure includes the rest of the frame that delivered.
    plugin.push_back(Ms(Clock::now() - start));
    // Delivery alone is not success: a null array, or a first tile that is not external, ends the
    // run with status 1.
    if (!tiles || !std::dynamic_pointer_cast<engine::render::Texture2D>(tiles->at(0))->IsExternal()) {
      std::fprintf(stderr, "the plug-in gave no tiles\n");
      status = 1;
      break;
    }
    for (auto& tile : *tiles) controller->RemoveTexture(tile, "image/jpeg");
    // Lets frames pass after the removal, 11 of them for 4x2 tiles, and then flushes the renderer,
    // all before the bare timing starts.
    for (int f = 0; f < cols * rows + 3; ++f) engine::Engine::Get().Step(1.0 / 60);
    renderer.Flush();

    // The bare decode of the same bytes.
    const auto bareStart = Clock::now();
    // Allocated inside the timed part, and left uninitialised so no time goes into clearing it.
    // The cast makes the product a size_t; for this picture it is 8192 x 4096 x 4 = 134,217,728
    // bytes.
    std::unique_ptr<unsigned char[]> rgba(new unsigned char[static_cast<size_t>(width) * height * 4]);
    // A pitch of 0 means tightly packed rows, here 8192 x 4 = 32,768 bytes each, which matches the
    // buffer's size.
    if (tjDecompress2(tj, file->data(), static_cast<unsigned long>(file->size()), rgba.get(), width, 0, height,
                      TJPF_RGBA, 0) != 0) {
      std::fprintf(stderr, "tjDecompress2: %s\n", tjGetErrorStr2(tj));
      status = 1;
      break;
    }
    bare.push_back(Ms(Clock::now() - bareStart));
  }
  tjDestroy(tj);
  std::filesystem::remove(path);
  // The renderer is a local that is destroyed when main returns, so the engine is detached from it
  // first.
  engine::render::DetachFromEngine();
  engine::Engine::Get().Reset();
  if (status != 0) return status;

  const double p = Median(plugin), b = Median(bare);
  std::printf("plug-in load median %.1f ms (%d runs)\n", p, iterations);
  std::printf("tjDecompress2 median %.1f ms (%d runs)\n", b, iterations);
  // Medians of 300 ms for the plug-in and 200 ms for the bare decode print 1.50.
  std::printf("ratio %.2f\n", p / b);
  return 0;
}
