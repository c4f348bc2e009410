#pragma once
// A stepped engine with the headless GL renderer attached, fresh for each test: the engine
// and the display settings reset, a renderer of the fixture's size started and attached;
// at the end the engine reset, the GPU objects the test kept released and the renderer
// stopped. Links engine_render.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace testsupport {

class RenderedEngineTest : public ::testing::Test {
 protected:
  explicit RenderedEngineTest(int width = 64, int height = 64) : width_(width), height_(height) {}

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::ResetDisplaySettings();
    engine::render::RendererConfig config;
    config.width = width_;
    config.height = height_;
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    ASSERT_TRUE(renderer_->Start());
    engine::render::AttachToEngine(*renderer_);
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    for (auto& mesh : meshes_) mesh->DestroyImmediate();
    for (auto& texture : textures_) texture->DestroyImmediate();
    meshes_.clear();
    textures_.clear();
    engine::render::DetachFromEngine();
    renderer_.reset();
    engine::ResetDisplaySettings();
  }

  // One frame of `dt` seconds of frame time.
  static void Step(double dt = 1.0 / 60) { engine::Engine::Get().Step(dt); }

  // Keeps GPU objects to release at the end of the test.
  template <class T>
  std::shared_ptr<T> Keep(std::shared_ptr<T> texture) {
    textures_.push_back(texture);
    return texture;
  }
  std::shared_ptr<engine::render::Mesh> KeepMesh(std::shared_ptr<engine::render::Mesh> mesh) {
    meshes_.push_back(mesh);
    return mesh;
  }

  std::unique_ptr<engine::render::Renderer> renderer_;

 private:
  int width_, height_;
  std::vector<std::shared_ptr<engine::render::Texture>> textures_;
  std::vector<std::shared_ptr<engine::render::Mesh>> meshes_;
};

}  // namespace testsupport
