#pragma once
// The real scenes as the viewer program runs them: a fresh "process" (StartupTest) with the
// headless GL renderer attached, so pictures decode, upload and show as they do on screen.
#include <memory>

#include "../startup/StartupFixture.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDraw.h"

class ScenesTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    engine::render::RendererConfig config;
    config.headless = true;
    config.width = 270;
    config.height = 480;
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    ASSERT_TRUE(renderer_->Start());
    engine::render::AttachToEngine(*renderer_);
    engine::ui::InstallUiDrawing();
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::ui::ShutdownUiDrawing();
    engine::render::DetachFromEngine();
    renderer_.reset();
    StartupTest::TearDown();
  }

  std::unique_ptr<engine::render::Renderer> renderer_;
};
