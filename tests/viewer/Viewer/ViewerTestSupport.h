/*
 * Builds a complete pano viewer scene for each test and turns viewing directions into pixel
 * colours. The fixture resets the engine and the viewers' global state, builds the rig and hangs
 * two eye cameras on its player; a test then makes panos from small textures and hands them to the
 * rig. Looking only sets the cameras' rotation, and a frame must be stepped before it can be read,
 * so reading a colour also advances engine time. Tests that measure time have to count those
 * steps.
 */
#pragma once
// A stepped engine with a headless renderer, the pano viewer rig with eye cameras, and
// panos made of small textures with exact colours.
#include <gtest/gtest.h>

#include "viewer/ViewerState.h"

#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "NetworkService/NetworkService.h"
#include "foundation/Settings/SettingsManager.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/image/Image.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "support/PixelSupport.h"
#include "support/RenderedEngine.h"
#include "input/InputManagement/StateManager.h"
#include "overlays/Animation/TestOverlay.h"
#include "overlays/Animation/TestOverlayLink.h"
#include "foundation/startup/Temp.h"
#include "viewer/Viewer/DepthmapViewer.h"
#include "viewer/Viewer/DepthmapViewer2D.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/Viewer/SphericalViewer.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "engine/Rotation.h"
#include "engine/platform/Sensors.h"
#include "input/camera/CameraController.h"
#include "input/camera/CameraRig.h"
#include "input/camera/SE_Thresholds.h"
#include "input/camera/Swipe.h"
#include "viewer/Viewer/VstripViewer.h"
#include "viewer/content_model/AnimationSpot.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"

namespace viewertest {

using testsupport::LookAt;
using testsupport::MakeTexture;
using testsupport::PixelAt;
using testsupport::Rgb;
using testsupport::ToString;
using TexRef = std::shared_ptr<engine::render::Texture2D>;
// The tolerance absorbs rounding and filtering; blended colours are compared with a wider one by
// the tests that need it.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 4) { return testsupport::NearRgb(a, b, tolerance); }
inline TexRef Solid(Rgb c) { return testsupport::SolidTexture(c); }

// A still pano whose picture holds these textures (tiles in order).
inline std::shared_ptr<Varnok::Pano::Pano> MakePano(const std::string& id, Varnok::Pano::PanoType type,
                                                    std::vector<TexRef> textures, std::vector<TexRef> depth = {}) {
  auto picture = std::make_shared<Varnok::Pano::Picture>();
  picture->Textures = std::make_shared<std::vector<Varnok::Pano::TextureRef>>(textures.begin(), textures.end());
  // Stays null for a pano without depth textures, which is different from passing an empty list.
  std::shared_ptr<std::vector<Varnok::Pano::Pano::PicturePtr>> depthmaps;
  if (!depth.empty()) {
    auto depthPicture = std::make_shared<Varnok::Pano::Picture>();
    depthPicture->Textures = std::make_shared<std::vector<Varnok::Pano::TextureRef>>(depth.begin(), depth.end());
    // All depth textures go into one picture, so the list has a single entry however many tiles
    // are given.
    depthmaps = std::make_shared<std::vector<Varnok::Pano::Pano::PicturePtr>>(1, depthPicture);
  }
  return std::make_shared<Varnok::Pano::Pano>(id, std::nullopt, type, picture, nullptr, nullptr, nullptr, false,
                                              Varnok::Pano::ContentAttribute::Hidden, depthmaps);
}

// State lives in engine-wide and static objects, so tests are independent only because the world
// is reset both before and after each one.
class ViewerTest : public testsupport::RenderedEngineTest {
 protected:
  static constexpr int kWidth = 128, kHeight = 128;

  ViewerTest() : RenderedEngineTest(kWidth, kHeight) {}

  void SetUp() override {
    // The base fixture comes first because the rig and cameras need its engine and renderer.
    // ResetWorld must precede Build, as it would otherwise wipe the new scene.
    RenderedEngineTest::SetUp();
    ResetWorld();
    rig_ = Varnok::Pano::PanoViewerRig::Build();
    auto cameras = Varnok::Pano::PanoViewerRig::AddEyeCameras(rig_.player);
    left_ = cameras.first, right_ = cameras.second;
  }

  void TearDown() override {
    // The scene is cleared before the meshes it draws are destroyed, and the base fixture is torn
    // down last.
    engine::Engine::Get().Reset();
    rig_.DestroyMeshes();
    ResetWorld();
    RenderedEngineTest::TearDown();
  }

  static void ResetWorld() {
    engine::Engine::Get().Reset();
    engine::ResetDisplaySettings();
    Varnok::ResetViewerState();
    // A fresh settings object drops whatever a test changed, such as pirate mode being switched
    // off.
    Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
  }

  // The camera rig on the player, turning the viewers' landing angles; the fixture's own eye
  // cameras are switched off.
  Varnok::CameraRig AddCameraRig() {
    // From here on Look has no visible effect, since it turns these two cameras only.
    left_->gameObject()->SetActive(false);
    right_->gameObject()->SetActive(false);
    auto camera = Varnok::CameraRig::Build(rig_.player);
    rig_.SetCameraController(camera.controller);
    return camera;
  }

  TexRef KeepSolid(Rgb c) { return Keep(Solid(c)); }

  void Look(float longitude, float latitude) {
    left_->gameObject()->localRotation = LookAt(longitude, latitude);
    right_->gameObject()->localRotation = LookAt(longitude, latitude);
  }
  // The default of 0.02 s makes Step(30) 0.6 s of engine time, enough to finish the half-second
  // fades the tests start.
  void Step(int frames = 1, double dt = 0.02) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
  engine::image::Image Frame() {
    Step();
    return renderer_->ReadFrame();
  }
  // The colour seen at the centre of the view along (longitude, latitude); in VR, of each eye.
  Rgb Seen(float longitude, float latitude) {
    Look(longitude, latitude);
    return PixelAt(Frame(), kWidth / 2, kHeight / 2);
  }
  std::pair<Rgb, Rgb> SeenPerEye(float longitude, float latitude) {
    Look(longitude, latitude);
    auto frame = Frame();
    // In VR the eyes share the frame side by side, 64 pixels each, so their centres are at x = 32
    // and x = 96, both at y = 64.
    return {PixelAt(frame, kWidth / 4, kHeight / 2), PixelAt(frame, 3 * kWidth / 4, kHeight / 2)};
  }

  Varnok::Pano::PanoViewerRig rig_;
  std::shared_ptr<engine::render::Camera> left_, right_;
};

}  // namespace viewertest
