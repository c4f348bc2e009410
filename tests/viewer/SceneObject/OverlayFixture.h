/*
 * Puts the engine and the viewer's shared statics into a known state around each test and builds
 * small linked tours for it. OverlayTest resets the world before and after a test, so nothing set
 * in one reaches the next. A test makes warps with MakeWarp, wraps them in panos with MakePano and
 * then calls Link, which must see every pano at once, because a warp finds its destination by id
 * among those given. Only then is a constellation ready for a WarpManager. Time moves only through
 * Step.
 */
#pragma once
// Scene-element views on a blank engine: the templates registered, the shared statics
// reset, a screen of 400 x 400 and panos (without pictures) with warps between them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetworkService/NetworkService.h"
#include "records/Remote/RemoteCustomSettings.h"
#include "viewer/branding/CustomContentManager.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/platform/ScriptPlayer.h"
#include "input/InputManagement/CustomInputModule.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/InputManagement/PointerGraphicRaycaster.h"
#include "input/InputManagement/StateManager.h"
#include "input/InputManagement/LaserPointer.h"
#include "input/camera/CameraController.h"
#include "input/camera/SE_Thresholds.h"
#include "input/camera/Swipe.h"
#include "engine/platform/Sensors.h"
#include "viewer/SceneObject/SceneElementTemplates.h"
#include "viewer/SceneObject/WarpManager.h"
#include "viewer/SceneObject/WarpViewObject.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/PanoramicContent.h"

namespace overlaytest {

using Varnok::Pano::WarpManager;
using Varnok::Pano::WarpViewObject;
using PanoPtr = std::shared_ptr<Varnok::Pano::Pano>;

// The engine's objects go first and the statics after them, so whatever an object leaves in a
// static while it is torn down is wiped too. A class that gains static state used by these tests
// needs its reset added here.
inline void ResetOverlayWorld() {
  engine::Engine::Get().Reset();
  engine::Input::Reset();
  engine::platform::ScriptPlayer::SetCurrent(nullptr);
  Varnok::StateManager::Reset();
  Varnok::InputManagement::InputManager::ResetStatics();
  Varnok::HaxInputModule::ResetStatics();
  Varnok::LumoraInputModule::ResetStatics();
  Varnok::PointerGraphicRaycaster::ResetStatics();
  Varnok::CustomInputModule::ResetStatics();
  Varnok::InputManagement::LaserPointer::ResetStatics();
  Varnok::CameraController::ResetStatics();
  Varnok::CharacterControl::Swipe::ResetStatics();
  Varnok::SE_Thresholds::ResetStatics();
  engine::Sensors::Reset();
  WarpViewObject::ResetStatics();
  Varnok::CustomContentManager::ResetCurrentBranding();
  Varnok::Pano::ContentManagerLink::Reset();
  Networking::NetworkService::Reset();
}

// Angles are in degrees: longitude 0 is straight ahead and 90 lies on +x. Size, style and
// destination type keep their defaults.
inline std::shared_ptr<Warp> MakeWarp(const std::string& id, const std::string& name, const std::string& destination,
                                      float longitude, float latitude) {
  auto w = std::make_shared<Warp>();
  w->Id = id;
  w->Name = name;
  w->DestinationId = destination;
  w->Longitude = longitude;
  w->Latitude = latitude;
  return w;
}

// A pano without pictures whose constellation holds these warps.
inline PanoPtr MakePano(const std::string& id, std::vector<std::shared_ptr<Warp>> warps,
                        Varnok::Pano::Pano::PicturePtr picture = nullptr) {
  // The list is shared with the pano, and the warps in it are the very objects the test made, so a
  // later change to one is seen by its view.
  auto list = std::make_shared<std::vector<std::shared_ptr<Warp>>>(std::move(warps));
  auto pano = std::make_shared<Varnok::Pano::Pano>(id, std::nullopt, Varnok::Pano::PanoType::SphericalMonoStandard,
                                                   picture, nullptr, list, nullptr, false,
                                                   Varnok::Pano::ContentAttribute::Hidden);
  pano->Setup();
  return pano;
}

// Resolves every pano's warps against the gallery.
inline void Link(const std::vector<PanoPtr>& panos) {
  // A copy as base-class pointers, the type that the constellation's Setup takes.
  std::vector<std::shared_ptr<Varnok::Pano::PanoramicContent>> all(panos.begin(), panos.end());
  for (auto& p : panos) p->Constellation->Setup(all);
}

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetOverlayWorld();
    // The middle of the screen is therefore 200, 200, the point the pointer tests aim at.
    engine::Screen::SetSize(400, 400);
    Varnok::Pano::RegisterSceneElementTemplates();
  }
  void TearDown() override { ResetOverlayWorld(); }
  // A default frame lasts 0.05 s, so 20 frames make one second.
  static void Step(int frames = 1, double dt = 0.05) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
};

}  // namespace overlaytest
