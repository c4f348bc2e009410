#pragma once
// A stepped engine with a headless renderer attached, and helpers to build textured
// spheres, cameras and pictures for pixel checks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/image/Image.h"
#include "engine/render/Camera.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace scenetest {

using Rgb = std::array<int, 3>;

inline std::string ToString(const Rgb& c) {
  return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 3) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// Pixel of a read-back frame; y from the top.
inline Rgb PixelAt(const engine::image::Image& frame, int x, int y) {
  const uint8_t* p = frame.At(x, y);
  return {p[0], p[1], p[2]};
}

// Looks along (longitude, latitude): longitude 0 along +z, 90 along +x, latitude up.
inline glm::quat LookAt(float longitude, float latitude) {
  return glm::angleAxis(glm::radians(longitude), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(-latitude), glm::vec3(1, 0, 0));
}

inline glm::vec3 Direction(float longitude, float latitude) {
  const float lon = glm::radians(longitude), lat = glm::radians(latitude);
  return {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
}

// An RGB texture from a colour per pixel, (x, y) with y from the picture's top; point
// filtered so cells keep their exact colour.
inline std::shared_ptr<engine::render::Texture2D> MakeTexture(int width, int height,
                                                               const std::function<Rgb(int, int)>& colour) {
  auto picture = engine::image::Image::Make(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      uint8_t* p = picture.At(x, y);
      p[0] = static_cast<uint8_t>(c[0]), p[1] = static_cast<uint8_t>(c[1]), p[2] = static_cast<uint8_t>(c[2]);
    }
  auto texture = std::make_shared<engine::render::Texture2D>(width, height, engine::render::TextureFormat::RGB24, false);
  texture->SetImage(picture);
  texture->SetFilterMode(engine::render::FilterMode::Point);
  texture->Apply();
  return texture;
}

inline std::shared_ptr<engine::render::Texture2D> SolidTexture(Rgb c) {
  return MakeTexture(2, 2, [c](int, int) { return c; });
}

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    id_ = engine::Log::AddListener([this](engine::LogLevel, const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() { engine::Log::RemoveListener(id_); }
  bool Contains(const std::string& part) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class SceneTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 128, kHeight = 128;
  static constexpr Rgb kBackground{0, 255, 0};

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::XRSettings::enabled = false;
    engine::render::RendererConfig config;
    config.width = kWidth;
    config.height = kHeight;
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    ASSERT_TRUE(renderer_->Start());
    engine::render::AttachToEngine(*renderer_);
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::XRSettings::enabled = false;
    for (auto& mesh : meshes_) mesh->DestroyImmediate();
    for (auto& texture : textures_) texture->DestroyImmediate();
    engine::render::DetachFromEngine();
    renderer_.reset();
  }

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

  std::shared_ptr<engine::render::Camera> AddCamera(const std::string& name, glm::quat rotation = glm::quat(1, 0, 0, 0),
                                                    float fieldOfView = 60.0f) {
    auto object = engine::Object::Create(name);
    object->localRotation = rotation;
    auto camera = object->AddComponent<engine::render::Camera>();
    camera->fieldOfView = fieldOfView;
    camera->backgroundColor = {0, 1, 0, 1};
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 100.0f;
    return camera;
  }

  // An object with a mesh filter and a renderer drawing mesh with one material.
  std::shared_ptr<engine::render::MeshRenderer> AddRenderer(const std::string& name,
                                                            std::shared_ptr<engine::render::Mesh> mesh,
                                                            std::shared_ptr<engine::render::Material> material,
                                                            int layer = 0) {
    auto object = engine::Object::Create(name);
    object->layer = layer;
    object->AddComponent<engine::render::MeshFilter>()->mesh = std::move(mesh);
    auto renderer = object->AddComponent<engine::render::MeshRenderer>();
    renderer->SetMaterial(std::move(material));
    return renderer;
  }

  std::shared_ptr<engine::render::Mesh> Sphere(float radius = 10.0f) {
    return KeepMesh(engine::render::MakeInsideOutSphere(radius));
  }

  static std::shared_ptr<engine::render::Material> BlendMaterial(std::shared_ptr<engine::render::Texture> main) {
    auto material = std::make_shared<engine::render::Material>("Unlit/TwoSlotBlend");
    material->SetMainTexture(std::move(main));
    return material;
  }

  // One engine frame (the cameras draw in its Render phase), then the frame's pixels.
  engine::image::Image Frame() {
    engine::Engine::Get().Step(0.02);
    return renderer_->ReadFrame();
  }

  Rgb Centre(const engine::image::Image& frame) const { return PixelAt(frame, kWidth / 2, kHeight / 2); }

  std::unique_ptr<engine::render::Renderer> renderer_;

 private:
  std::vector<std::shared_ptr<engine::render::Texture>> textures_;
  std::vector<std::shared_ptr<engine::render::Mesh>> meshes_;
};

}  // namespace scenetest
