#pragma once
// The real scenes as the viewer program runs them: a fresh "process" (StartupTest) with the
// headless GL renderer attached, so pictures decode, upload and show as they do on screen,
// and both scenes registered. Not the first launch: the first-launch tutorial would hold the
// HUD and the content selection meanwhile.
#include <chrono>
#include <memory>
#include <thread>

#include "../startup/StartupFixture.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDraw.h"

class ScenesTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(StartRenderer(96, 64));
    engine::PlayerPrefs::SetInt("TutorialFirstLaunch", 1);
    scenes::RegisterScenes();
  }

  // Torn down as the viewer quits: what the scenes held leaves the GPU before it stops.
  void TearDown() override {
    if (renderer_) scenes::EndApp(*renderer_);
    engine::Engine::Get().Reset();
    engine::ui::ShutdownUiDrawing();
    engine::render::DetachFromEngine();
    renderer_.reset();
    EXPECT_FALSE(Logged("never released")) << "the scenes left textures or meshes to the GL context's end";
    StartupTest::TearDown();
  }

  // Downloads, decoding and parsing run on worker threads in real time, so waits on them
  // are bounded by the clock, not by a count of frames.
  template <class F>
  static bool StepWithin(F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return done();
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // The headless renderer drawing a screen of width x height (again, when one runs).
  bool StartRenderer(int width, int height) {
    if (renderer_) {
      engine::ui::ShutdownUiDrawing();
      engine::render::DetachFromEngine();
    }
    engine::render::RendererConfig config;
    config.headless = true;
    config.width = width;
    config.height = height;
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    if (!renderer_->Start()) return false;
    engine::render::AttachToEngine(*renderer_);
    engine::ui::InstallUiDrawing();
    engine::Screen::SetSize(width, height);
    return true;
  }

  std::unique_ptr<engine::render::Renderer> renderer_;
};
