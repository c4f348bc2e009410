/*
 * Gives tests a reset engine, session statics that are reset before and after the test body, and a
 * list of the error messages logged while it runs. SetUp and TearDown share ResetState, so the
 * statics are reset at the start whether or not an earlier test cleaned up. Tests move the engine
 * on through Step, or through StepUntil when they wait for a condition, and build galleries with
 * MakeGallery. LoggedError searches what the log listener gathered.
 */
#pragma once
// A fresh engine on the stepped clock (1/60 s a frame) with the shared-session state back
// at its start, a temporary data folder, and the galleries the tests select.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Networking/MasterServer.h"
#include "Networking/NetStates/NetActionRequirements.h"
#include "Networking/NetStates/NetStateManager.h"
#include "NetworkService/NetworkService.h"
#include "Networking/SessionActions/SessionAction.h"
#include "Networking/SessionContentLink.h"
#include "Networking/SessionManager.h"
#include "Networking/SessionSceneObjects.h"
#include "Networking/SessionSearcher.h"
#include "records/LoginPlugin/UserInfo.h"
#include "records/Remote/RemoteGallery.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "foundation/Settings/DevSettings.h"
#include "foundation/Settings/SettingsManager.h"
#include "support/TempDir.h"
#include "Networking/Mark/MarkController.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Pano.h"

class SessionsTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::vector<std::string> errors;
  int listener = 0;

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    engine::platform::SetPersistentDataPath(temp.path());
    ResetState();
    // Comes after ResetState, which ends by telling SettingsManager to forget what it holds; in
    // the other order these settings would not last.
    Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
    Networking::NetworkService::InstallFramePump(std::chrono::milliseconds(20));
    // The callback captures this fixture, so TearDown has to remove it by the kept handle before
    // the fixture is destroyed.
    listener = engine::Log::AddListener([this](engine::LogLevel level, const std::string& m) {
      if (level == engine::LogLevel::Error) errors.push_back(m);
    });
  }
  void TearDown() override {
    engine::Log::RemoveListener(listener);
    engine::Engine::Get().Reset();
    ResetState();
  }
  static void ResetState() {
    Networking::NetworkService::Reset();
    Networking::NetStateManager::Reset();
    Networking::MasterServer::Reset();
    Networking::SessionContentLink::Reset();
    Networking::SessionManager::Reset();
    Networking::MarkController::Reset();  // its shown-mark listeners capture a test's locals
    Varnok::Pano::ContentManagerLink::SelectedGallery = nullptr;
    Varnok::UserInfo::E_Set.Clear();
    Varnok::UserInfo::Set(nullptr);
    Varnok::SettingsManager::Forget();
  }

  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  // Steps until `done` holds; false when `seconds` of app time pass first.
  template <class F>
  static bool StepUntil(F done, double seconds = 20) {
    // The default 20 s is at most 1200 frames. The check comes before each step, so a condition
    // that already holds costs no frame.
    for (int i = 0; i < seconds * 60; ++i) {
      if (done()) return true;
      Step();
    }
    // One more check, for a condition that the last step made true.
    return done();
  }
  static Networking::NetStateType State() { return Networking::NetStateManager::CurrentStateType(); }

  // Builds a gallery whose name is also its id, with one hidden pano per entry of panos, in the
  // given order. Without forced, the record's ForcedFollowMode is empty.
  static std::shared_ptr<Varnok::Pano::Gallery> MakeGallery(const std::string& id, std::vector<std::string> panos,
                                                            std::optional<FollowMode> forced = std::nullopt,
                                                            ::SpaceType space = ::SpaceType::UserSpace) {
    RemoteGallery record;
    record.Id = id;
    record.Name = id;
    record.GallerySpaceType = space;
    record.ForcedFollowMode = forced;
    std::vector<std::shared_ptr<Varnok::Pano::PanoramicContent>> panoramics;
    for (auto& p : panos) {
      auto pano = std::make_shared<Varnok::Pano::Pano>(p, std::nullopt, Varnok::Pano::PanoType::SphericalMonoStandard, nullptr,
                                                       nullptr, nullptr, nullptr, false, Varnok::Pano::ContentAttribute::Hidden);
      pano->ParentId = id;
      panoramics.push_back(pano);
    }
    return std::make_shared<Varnok::Pano::Gallery>(record, panoramics, nullptr, nullptr);
  }
  // Matches a substring of any error logged since SetUp, not just the latest one.
  bool LoggedError(const std::string& part) const {
    for (auto& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
};
