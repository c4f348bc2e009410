/*
 * Tests derive from the fixture here, build objects with its Add helpers, then call Frame(), which
 * steps the engine and reads back what was drawn. Single pixels of that picture are compared
 * through Near(), whose tolerance absorbs small rounding in the drawing. Directions are given in
 * degrees of longitude and latitude, with (0, 0) along +z.
 */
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
#include "support/PixelSupport.h"
#include "support/RenderedEngine.h"
#include "support/LogCapture.h"

namespace scenetest {

using testsupport::LookAt;
using testsupport::MakeTexture;
using testsupport::PixelAt;
using testsupport::Rgb;
using testsupport::SolidTexture;
using testsupport::ToString;
inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 3) { return testsupport::NearRgb(a, b, tolerance); }

// The result has length 1, so callers can multiply it by a distance. Longitude 90 gives +x and
// latitude 90 gives +y; at latitude 90 the cosine makes the longitude irrelevant.
inline glm::vec3 Direction(float longitude, float latitude) {
  const float lon = glm::radians(longitude), lat = glm::radians(latitude);
  return {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
}

using LogCapture = testsupport::LogCapture;

class SceneTest : public testsupport::RenderedEngineTest {
 protected:
  static constexpr int kWidth = 128, kHeight = 128;
  // AddCamera clears to this same green, written there as floats, so the two values must change
  // together.
  static constexpr Rgb kBackground{0, 255, 0};

  SceneTest() : RenderedEngineTest(kWidth, kHeight) {}

  std::shared_ptr<engine::render::Camera> AddCamera(const std::string& name, glm::quat rotation = glm::quat(1, 0, 0, 0),
                                                    float fieldOfView = 60.0f) {
    auto object = engine::Object::Create(name);
    object->localRotation = rotation;
    auto camera = object->AddComponent<engine::render::Camera>();
    camera->fieldOfView = fieldOfView;
    camera->backgroundColor = {0, 1, 0, 1};
    // The range 0.1 to 100 holds the default sphere of radius 10 when the camera sits at its
    // centre.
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
    // The step comes first because the drawing happens inside it. A change to a camera or material
    // therefore shows up in the next Frame() call, not in an image already read.
    engine::Engine::Get().Step(0.02);
    return renderer_->ReadFrame();
  }

  // An even size has no middle pixel: (64, 64) is one of the four around the centre, so the
  // expected colour should not change right there.
  Rgb Centre(const engine::image::Image& frame) const { return PixelAt(frame, kWidth / 2, kHeight / 2); }
};

}  // namespace scenetest
