#pragma once
// A fresh process per test for the drive source: a blank engine stepped at 1/60 s with
// HTTP polling, a temporary data folder, the drive stand-in over a temporary folder with
// the client pointed at it, an injected clock, and the credentials and thumbnail plug-ins
// registered.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <nlohmann/json.hpp>
#include <string>

#include "GoogleDrive/Credentials.h"
#include "GoogleDrive/GoogleDrive.h"
#include "GoogleDrive/GoogleDriveContentLoader.h"
#include "android/Plugins.h"
#include "drive/DriveServer.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Routine.h"
#include "engine/SecurePrefs.h"
#include "engine/WebRequestWait.h"
#include "engine/platform/Android.h"
#include "foundation/Directories.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "viewer/local/ThumbnailPlugin.h"

namespace drivetest {

class DriveTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string data = temp / "data";
  std::string driveFolder = temp / "drive";
  tools::drive::DriveServer server{driveFolder};
  GoogleDrive::TimePoint clock = GoogleDrive::Clock::from_time_t(1798416000);  // a fixed day in 2026

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    engine::files::CreateDirectories(data);
    engine::files::CreateDirectories(driveFolder);
    engine::platform::SetPersistentDataPath(data);
    engine::PlayerPrefs::Reload();
    engine::SecurePrefs::Reload();
    Varnok::Directories::Reinitialize();
    GoogleDrive::Reset();
    native::android::RegisterGoogleCredentials();
    native::android::RegisterThumbnailCreator();
    // Drive panos get their thumbnails from the device's thumbnail maker, as in the viewer.
    engine::Object::Create("ThumbnailPlugin")->AddComponent<Varnok::Pano::ThumbnailPlugin>();
    engine::http::InstallFramePolling(std::chrono::milliseconds(16));
    GoogleDrive::Now = [this] { return clock; };
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    server.Stop();
    GoogleDrive::Reset();
    engine::android::JavaBridge::RemoveClass("co.varnokutils.viewerplugin.google.Credentials");
    engine::android::JavaBridge::RemoveClass(Varnok::Pano::AndroidThumbnailPlugin::JavaClass);
  }

  void StartServer() {
    ASSERT_TRUE(server.Start());
    GoogleDrive::SetApiBaseUrl(server.BaseUrl());
    GoogleDrive::SetTokenServiceBaseUrl(server.BaseUrl());
  }

  // The plug-in's store on the device.
  void WriteCredentials(const nlohmann::json& j) {
    ASSERT_TRUE(engine::files::WriteAllText(data + "/" + native::android::kGoogleCredentialsFile, j.dump()));
  }
  // A valid token that lasts until `expiry` (empty: never expires).
  void GiveToken(const std::string& token, const std::string& expiry) {
    server.SetAccessToken(token);
    WriteCredentials({{"accessToken", token},
                      {"refreshToken", "refresh-1"},
                      {"userName", "device@example.com"},
                      {"tokenExpirationDate", expiry}});
  }

  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  // Steps until `done` holds, for at least `limit` frames and, since the loader's jobs run
  // on pool threads, at least 20 s of wall time, so a busy machine doesn't fail the wait.
  template <class F>
  static bool StepUntil(F done, int limit = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < limit || std::chrono::steady_clock::now() < deadline; ++i) {
      if (done()) return true;
      Step();
      if (i >= limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  // Steps an operation to its end.
  static GoogleDrive::DriveRoutine& Run(GoogleDrive::DriveRoutine& op) {
    auto r = op.Routine();
    if (!r) return op;
    auto c = engine::StartFreeRoutine(std::move(r));
    EXPECT_TRUE(StepUntil([&] { return c->Ended(); }));
    return op;
  }
  static GoogleDrive::DriveRoutine Run(GoogleDrive::DriveRoutine&& op) {
    Run(op);
    return std::move(op);
  }

  // A drive client signed in with a token that does not expire.
  std::shared_ptr<GoogleDrive> SignedIn() {
    GiveToken("token-A", "");
    auto drive = std::make_shared<GoogleDrive>();
    Run(drive->Initialize());
    EXPECT_TRUE(drive->IsAuthorized());
    return drive;
  }

  void PutFile(const std::string& relative, const std::string& fixture) {
    std::filesystem::create_directories(std::filesystem::path(driveFolder + "/" + relative).parent_path());
    std::filesystem::copy_file(testsupport::FixturePath(fixture), driveFolder + "/" + relative);
    server.Rescan();
  }
  void PutText(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(driveFolder + "/" + relative).parent_path());
    ASSERT_TRUE(engine::files::WriteAllText(driveFolder + "/" + relative, text));
    server.Rescan();
  }
  std::string IdOf(const std::string& title) const {
    for (const auto& e : server.Entries())
      if (e.title == title) return e.id;
    return {};
  }
  int CountRequests(const std::string& prefix) const {
    int n = 0;
    for (const auto& r : server.Requests()) n += r.rfind(prefix, 0) == 0;
    return n;
  }
};

}  // namespace drivetest
