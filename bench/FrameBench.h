#pragma once
// What the frame-time benchmarks share: a generated pano texture, the spherical viewer and a
// bare textured sphere drawn headless, each timed over the same frames; a frame is one
// engine step plus the wait until the GPU has finished it (glFinish on the render thread).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <GLES3/gl3.h>

#include "foundation/Settings/SettingsManager.h"
#include "foundation/startup/Temp.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline std::shared_ptr<engine::render::Texture2D> MakePanoTexture(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / width), p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = static_cast<uint8_t>(((x / 64) ^ (y / 64)) & 1 ? 200 : 40);
    }
  auto texture = std::make_shared<engine::render::Texture2D>(width, height, engine::render::TextureFormat::RGB24, false);
  texture->SetPixelData(pixels);
  texture->SetFilterMode(engine::render::FilterMode::Bilinear);
  texture->Apply(false, true);
  return texture;
}

// Median frame time in ms over `frames` frames after a warm-up; the camera turns a little
// each frame so no frame repeats the last.
inline double MeasureFrames(engine::render::Renderer& renderer, const std::shared_ptr<engine::Object>& cameraHolder, int frames) {
  auto step = [&](int i) {
    cameraHolder->localRotation = glm::angleAxis(glm::radians(static_cast<float>(i) * 3.0f), glm::vec3(0, 1, 0));
    engine::Engine::Get().Step(1.0 / 60);
    // The driver may defer rasterising; finishing makes the frame's cost land in its time.
    renderer.RunBlocking([] { glFinish(); });
  };
  for (int i = 0; i < 5; ++i) step(i);
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    step(i);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

inline double ViewerFrames(engine::render::Renderer& renderer, const std::shared_ptr<engine::render::Texture2D>& texture,
                    int frames) {
  engine::Engine::Get().Reset();
  auto rig = Varnok::Pano::PanoViewerRig::Build();
  Varnok::Pano::PanoViewerRig::AddEyeCameras(rig.player);
  auto picture = std::make_shared<Varnok::Pano::Picture>();
  picture->Textures = std::make_shared<std::vector<Varnok::Pano::TextureRef>>(1, texture);
  auto pano = std::make_shared<Varnok::Pano::Pano>("bench", std::nullopt, Varnok::Pano::PanoType::SphericalMonoStandard,
                                                   picture, nullptr, nullptr, nullptr, false,
                                                   Varnok::Pano::ContentAttribute::Hidden);
  rig.manager->ViewPanoInstantly(pano, true);
  const double median = MeasureFrames(renderer, rig.player, frames);
  engine::Engine::Get().Reset();
  rig.DestroyMeshes();
  return median;
}

// The bare side: one camera per entry of `eyes` (Both for one flat view).
inline double BareFrames(engine::render::Renderer& renderer, const std::shared_ptr<engine::render::Texture2D>& texture,
                  int frames, const std::vector<engine::render::StereoTargetEye>& eyes) {
  engine::Engine::Get().Reset();
  auto holder = engine::Object::Create("Head");
  for (auto eye : eyes) {
    auto camera = engine::Object::Create("Eye", holder)->AddComponent<engine::render::Camera>();
    camera->stereoTargetEye = eye;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 1000.0f;
  }
  auto mesh = engine::render::MakeInsideOutSphere(Varnok::Pano::PanoViewerRig::SphereRadius);
  auto sphere = engine::Object::Create("Sphere");
  sphere->AddComponent<engine::render::MeshFilter>()->mesh = mesh;
  auto material = std::make_shared<engine::render::Material>("Unlit/Texture");
  material->SetMainTexture(texture);
  sphere->AddComponent<engine::render::MeshRenderer>()->SetMaterial(material);
  const double median = MeasureFrames(renderer, holder, frames);
  engine::Engine::Get().Reset();
  mesh->DestroyImmediate();
  return median;
}

struct FrameBench {
  int width, height, quickWidth, quickHeight;
  bool xr;                                         // two eye viewports side by side
  std::vector<engine::render::StereoTargetEye> bareEyes;
  const char *frameLabel, *bareLabel, *viewerLabel;
};

inline int RunFrameBench(int argc, char** argv, const FrameBench& b) {
  int frames = 60, width = b.width, height = b.height, panoWidth = 8192, panoHeight = 4096;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) {
      frames = 5, width = b.quickWidth, height = b.quickHeight, panoWidth = 1024, panoHeight = 512;
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--quick] [--frames N]\n", argv[0]);
      return 2;
    }
  }
  engine::XRSettings::enabled = b.xr;
  // Phone VR mode: the viewers show the right eye's sphere too.
  Varnok::Temp::_VRMode = b.xr;
  Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
  engine::render::RendererConfig config;
  config.width = width;
  config.height = height;
  engine::render::Renderer renderer(config);
  if (!renderer.Start()) {
    std::fprintf(stderr, "no GL context\n");
    return 1;
  }
  engine::render::AttachToEngine(renderer);
  auto texture = MakePanoTexture(panoWidth, panoHeight);
  std::printf("pano %dx%d, %s %dx%d, %d frames each\n", panoWidth, panoHeight, b.frameLabel, width, height, frames);

  // Interleaved, so both sides see the same machine state; each side keeps its best median.
  double viewer = 1e30, bare = 1e30;
  for (int round = 0; round < 3; ++round) {
    bare = std::min(bare, BareFrames(renderer, texture, frames, b.bareEyes));
    viewer = std::min(viewer, ViewerFrames(renderer, texture, frames));
  }
  std::printf("%s frame median %.2f ms\n", b.bareLabel, bare);
  std::printf("%s frame median %.2f ms\n", b.viewerLabel, viewer);
  texture->DestroyImmediate();
  engine::render::DetachFromEngine();
  renderer.Shutdown();
  std::printf("ratio %.2f\n", viewer / bare);
  return 0;
}

}  // namespace bench
