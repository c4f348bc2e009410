/*
 * Isolates start-up tests from each other and lets them advance the app frame by frame. SetUp
 * resets the engine, points the platform at temporary folders, resets the process state and then
 * installs the frame hooks. Tests move time on with Step or StepUntil and read log messages
 * collected by a listener. TearDown removes that listener and resets the shared state again, so
 * nothing is carried into the next test.
 */
#pragma once
// A fresh "process" per test: a blank engine with the platform and HTTP frame hooks, a
// temporary persistent data folder, a copy of the app assets, and every process-wide state
// back at its initial value. Steps at 1/60 s a frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "DevMode/DebugCredentials.h"
#include "DevMode/NetworkConnectionTester.h"
#include "Networking/NetStates/NetStateManager.h"
#include "NetworkService/NetworkService.h"
#include "Networking/SessionContentLink.h"
#include "Networking/SessionManager.h"
#include "foundation/Settings/SettingsManager.h"
#include "records/LoginPlugin/UserInfo.h"
#include "accounts/LoginScreen/LogInController.h"
#include "accounts/links/DeepLink.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/HeadsetIdleStateWatcher.h"
#include "analytics/KafkaAPI.h"
#include "android/Plugins.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/portal/PortalAPI.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/SecurePrefs.h"
#include "engine/Screen.h"
#include "engine/WebRequestWait.h"
#include "engine/platform/Android.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformState.h"
#include "engine/platform/ScriptPlayer.h"
#include "startup/GlobalInitializer.h"
#include "startup/SplashFlowController.h"
#include "scenes/Scenes.h"
#include "support/TempDir.h"
#include "ui/widgets/Toast.h"
#include "foundation/Utils/LogConfigurer.h"

// A derived fixture that overrides SetUp calls this one first; one that overrides TearDown calls
// this one last, after releasing its own resources.
class StartupTest : public ::testing::Test {
 protected:
  // Must stay declared before data and assets, whose initialisers use it.
  testsupport::TempDir temp;
  std::string data = temp / "data";
  std::string assets = temp / "assets";

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::files::CreateDirectories(data);
    // Tests change the copy, not the source assets. The recursive option brings the subfolders
    // along, and a failed copy throws.
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    engine::platform::SetPersistentDataPath(data);
    engine::platform::SetAssetsPath(assets);
    engine::PlayerPrefs::Reload();
    ResetProcessState();
    engine::platform::Frame::Install();
    engine::http::InstallFramePolling(std::chrono::milliseconds(16));
    native::android::RegisterPlugins();
    // The callback captures this, so it must be removed before the fixture is destroyed. The lock
    // allows messages from another thread while a test reads the list.
    listener_ = engine::Log::AddListener([this](engine::LogLevel, const std::string& m) {
      std::lock_guard lock(mutex_);
      logs_.push_back(m);
    });
  }

  void TearDown() override {
    engine::Log::RemoveListener(listener_);
    engine::Engine::Get().Reset();
    ResetProcessState();
    engine::PlayerPrefs::Reload();
  }

  // Every process-wide state back at its start-up value, and the seams filled as the app
  // fills them when it starts.
  static void ResetProcessState() {
    // The seams are connected last, on state that is already reset. Resetting the engine,
    // reloading PlayerPrefs and installing the frame hooks are left to the caller.
    engine::platform::ResetState();
    engine::ResetDisplaySettings();
    engine::SecurePrefs::Reload();
    scenes::ResetAppState();
    scenes::ConnectSeams();
  }

  // dt is the frame time given to the engine, not a delay: 60 default steps make one second.
  static void Step(int frames = 1, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
  // Steps until `done` holds; false when `limit` frames pass first.
  template <class F>
  static bool StepUntil(F done, int limit = 2000) {
    // Checks before each frame and once after the last, so a limit of 5 gives up to six checks
    // over five frames. A condition that already holds steps no frame.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // A failed assertion here ends only this helper, not the calling function.
  void WriteAsset(const std::string& relative, const std::string& text) {
    auto path = assets + "/" + relative;
    engine::files::CreateDirectories(std::filesystem::path(path).parent_path().string());
    ASSERT_TRUE(engine::files::WriteAllText(path, text));
  }
  std::string DataFile(const std::string& name) const { return data + "/" + name; }

  // Counts messages, not occurrences: a message containing the part twice adds one.
  int CountLogged(const std::string& part) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : logs_)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
  // Takes no lock itself, because CountLogged locks the same non-recursive mutex.
  bool Logged(const std::string& part) { return CountLogged(part) > 0; }
  std::vector<std::string> Logs() {
    std::lock_guard lock(mutex_);
    return logs_;
  }

 private:
  int listener_ = 0;
  std::mutex mutex_;
  std::vector<std::string> logs_;
};
