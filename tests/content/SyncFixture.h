#pragma once
// A fresh process per test for the content service: a blank engine stepped at 1/60 s with
// the HTTP frame polling, a temporary persistent data folder (the user galleries folder
// under it), the gateway pointed at a local portal when one is started, and every static
// of the portal client, downloader and synchroniser back at its start value.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "DevMode/DebugCredentials.h"
#include "scenes/Scenes.h"
#include "records/LoginPlugin/UserInfo.h"
#include "accounts/links/DeepLink.h"
#include "analytics/KafkaAPI.h"
#include "content/portal/PortalAPI.h"
#include "content/sync/AWSDownloader.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Task.h"
#include "engine/WebRequestWait.h"
#include "foundation/Directories.h"
#include "foundation/Settings/SettingsManager.h"
#include "portal/PortalServer.h"
#include "support/TempDir.h"
#include "viewer/content_model/ContentManagerLink.h"

class SyncTest : public ::testing::Test {
 public:
  testsupport::TempDir temp;
  std::string data = temp / "data";

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    engine::files::CreateDirectories(data);
    engine::platform::SetPersistentDataPath(data);
    engine::PlayerPrefs::Reload();
    Varnok::Directories::Reinitialize();
    ResetProcessState();
    engine::http::InstallFramePolling(std::chrono::milliseconds(16));
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    ResetProcessState();
    engine::PlayerPrefs::Reload();
  }

  static void ResetProcessState() {
    using namespace Varnok;
    PortalAPI::Reset();
    AWSDownloader::Reset();
    RemoteContentLoaderV2::Reset();
    Varnok::Pano::ContentManagerLink::Reset();
    KafkaAPI::Clear();
    DeepLink::Reset();
    UserInfo::Reset();
    SettingsManager::Reset();
    DebugCredentials::Exists = false;
    DebugCredentials::GatewayUrl.clear();
    DebugCredentials::GatewayKey.clear();
    DebugCredentials::GatewayAppId.clear();
    // The seams the running app fills at start.
    scenes::ConnectSeams();
  }

  // The developer override is the simplest way to point the client at a test portal.
  static void PointGatewayAt(const std::string& url, const std::string& key = tools::portal::PortalServer::kDefaultKey,
                             const std::string& appId = tools::portal::PortalServer::kDefaultAppId) {
    Varnok::DebugCredentials::Exists = true;
    Varnok::DebugCredentials::GatewayUrl = url;
    Varnok::DebugCredentials::GatewayKey = key;
    Varnok::DebugCredentials::GatewayAppId = appId;
  }

  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  template <class F>
  static bool StepUntil(F done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // The stepped frames take no real time of their own, while parsing and file work run on
  // worker threads in real time: waits that span such work are bounded by the wall clock.
  template <class F>
  static bool StepUntilWithin(F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return done();
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Steps the task to its end; false when it is still running after `limit` frames.
  template <class T>
  static bool Finish(engine::Task<T>& task, int limit = 3000) {
    return StepUntil([&] { return task.IsCompleted(); }, limit);
  }

  // The exception the task ended with, rethrown as E; fails the test otherwise.
  template <class E, class T>
  static std::optional<E> FailureOf(engine::Task<T>& task) {
    try {
      task.Result();
    } catch (const E& e) {
      return e;
    } catch (...) {
      ADD_FAILURE() << "another failure";
      return std::nullopt;
    }
    ADD_FAILURE() << "no failure";
    return std::nullopt;
  }

  static int ClosedPort() {
    tools::portal::PortalServer probe;
    probe.Start();
    int port = probe.Port();
    probe.Stop();
    return port;
  }

  static std::string SourceTour() { return std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour"; }
};
