#pragma once
// A fresh "process" per test for the analytics code: a blank engine stepped at 1/60 s with
// HTTP polling, a temporary data folder and a copy of the app assets whose settings point
// the analytics at an in-process Kafka REST Proxy stand-in, fixed device answers, and every
// analytics flag back at its start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "records/LoginPlugin/UserInfo.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/HeadsetIdleStateWatcher.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "content/portal/PortalAPI.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/WebRequestWait.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Frame.h"
#include "foundation/Directories.h"
#include "startup/GlobalInitializer.h"
#include "foundation/startup/Temp.h"
#include "engine/Guid.h"
#include "kafka_rest/AvroJson.h"
#include "kafka_rest/KafkaRestServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace analyticstest {

inline constexpr const char* kInstanceId = "0c1d2e3f-4a5b-4c6d-8e7f-901234567890";
inline constexpr const char* kDeviceId = "device-0001";

class AnalyticsTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string data = temp / "data";
  std::string assets = temp / "assets";
  tools::kafka_rest::KafkaRestServer proxy;

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    engine::files::CreateDirectories(data);
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    engine::platform::SetPersistentDataPath(data);
    engine::platform::SetAssetsPath(assets);
    engine::PlayerPrefs::Reload();
    ASSERT_TRUE(engine::files::WriteAllText(data + "/instanceId", kInstanceId));
    ResetProcessState();
    engine::platform::DeviceInfo::SetDeviceUniqueIdentifier(kDeviceId);
    engine::platform::DeviceInfo::SetDeviceModel("Test phone");
    engine::platform::DeviceInfo::SetOperatingSystem("TestOS 1");
    engine::platform::DeviceInfo::SetBundleIdentifier("co.test.viewer");
    engine::platform::DeviceInfo::SetAppVersion("9.9.9");
    engine::platform::Frame::Install();
    engine::http::InstallFramePolling(std::chrono::milliseconds(16));
    ASSERT_TRUE(proxy.Start());
    PointAnalyticsAt(proxy.BaseUrl());
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    ResetProcessState();
    proxy.Stop();
  }

  static void ResetProcessState() {
    using namespace Varnok;
    KafkaAPI::Reset();
    KafkaEvents::Reset();
    AnalyticsConsentController::Reset();
    HeadsetIdleStateWatcher::Reset();
    GlobalInitializer::Reset();
    UserInfo::E_Set.Clear();
    UserInfo::Set(nullptr);
    PortalAPI::ClearGeolocation();
    Temp::_VRMode = false;
    engine::platform::DeviceInfo::Reset();
    Directories::Reinitialize();
    // The seam the running app fills at start.
    GlobalInitializer::ConnectAnalytics();
  }

  void PointAnalyticsAt(const std::string& url) {
    auto path = assets + "/Settings/AppSettings.json";
    auto settings = nlohmann::json::parse(engine::files::ReadAllText(path).value());
    settings["KafkaRestProxyUrl"] = url;
    ASSERT_TRUE(engine::files::WriteAllText(path, settings.dump()));
  }
  void WriteAsset(const std::string& relative, const std::string& text) {
    ASSERT_TRUE(engine::files::WriteAllText(assets + "/" + relative, text));
  }
  void RemoveAsset(const std::string& relative) { ASSERT_TRUE(engine::files::Delete(assets + "/" + relative)); }

  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  // Steps until `done` holds; false when `limit` frames and 10 s of wall time pass first.
  // The proxy and the file writes run on other threads, which a loaded machine slows down,
  // so past `limit` the frames go on, 1 ms apart, until the clock runs out.
  template <class F>
  static bool StepUntil(F done, int limit = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < limit || std::chrono::steady_clock::now() < end; ++i) {
      if (done()) return true;
      Step();
      if (i >= limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  static void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }

  std::string CacheDir() const { return Varnok::Directories::KAFKA_CACHE_DIR(); }
  // Names (not paths) of the cache folder's files.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    for (auto& path : engine::files::ListFiles(CacheDir())) names.push_back(std::filesystem::path(path).filename());
    return names;
  }
};

}  // namespace analyticstest
