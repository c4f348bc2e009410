// The developer gateway file: what it overrides, what it may not.
#include <gtest/gtest.h>

#include <string>

#include "DevMode/DebugCredentials.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "foundation/Settings/AppSettings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using Varnok::AppSettings;
using Varnok::DebugCredentials;

namespace {

// The address to read and the choice made from it sit in statics of DebugCredentials and
// AppSettings, so they are reset on both sides of each test. The app's data folder and the shared
// storage are two separate temporary folders, which lets a test put a file in one and show that
// the other is not read.
class GatewayOverride : public ::testing::Test {
 protected:
  testsupport::TempDir data, storage;
  void SetUp() override {
    engine::platform::SetPersistentDataPath(data.path());
    engine::platform::SetSharedStorageRoot(storage.path());
    DebugCredentials::Reset();
    // Connects the override to AppSettings, so that Gateway::Url() and Gateway::Key() reflect what
    // DebugCredentials holds. TearDown passes nullptr again, otherwise a later test would still
    // ask DebugCredentials.
    AppSettings::SetGatewayOverrideSource(&DebugCredentials::Override);
  }
  void TearDown() override {
    DebugCredentials::Reset();
    AppSettings::SetGatewayOverrideSource(nullptr);
  }
  void WriteAppFile(const std::string& text) { ASSERT_TRUE(engine::files::WriteAllText(data / "gateway.txt", text)); }
};

TEST_F(GatewayOverride, TheAppFileSetsWhatItsLinesSay) {
  struct Case {
    const char* name;
    std::string text;
    bool exists;
    std::string url, key, appId;
  };
  // Plain http passes for the loopback hosts alone, compared as a whole host:
  // 127.0.0.1.evil.example merely begins like one. The NUL row gives its length, 27, because a
  // std::string built from the bare literal would end at the NUL and lose the "y".
  const Case cases[] = {
      {"URL ending in two slashes", "https://gw.example.org//\n", true, "https://gw.example.org", "", ""},
      {"all three, CRLF", "http://127.0.0.1:9000/\r\nk-1\r\napp-1\r\nignored", true, "http://127.0.0.1:9000", "k-1", "app-1"},
      {"empty first line, a key", "\nk-2\n", false, "", "", ""},
      {"loopback by name", "http://localhost:8765", true, "http://localhost:8765", "", ""},
      {"not an absolute URI", "gw.example.org\nk-3\n", false, "", "", ""},
      {"relative URI", "/api\n", false, "", "", ""},
      {"plain http elsewhere", "http://gw.example.org\nk-4", false, "", "", ""},
      {"another scheme", "ftp://gw.example.org", false, "", "", ""},
      {"credentials in the address", "https://user:pw@gw.example.org", false, "", "", ""},
      {"looks like loopback", "http://127.0.0.1.evil.example", false, "", "", ""},
      {"empty file", "", false, "", "", ""},
      {"only a line break", "\r\n", false, "", "", ""},
      {"a NUL byte in the key", std::string("https://gw.example.org\nk\0y\n", 27), false, "", "", ""},
  };
  for (const auto& c : cases) {
    DebugCredentials::Reset();
    WriteAppFile(c.text);
    DebugCredentials::ReadOverride();
    EXPECT_EQ(DebugCredentials::Exists, c.exists) << c.name;
    EXPECT_EQ(DebugCredentials::GatewayUrl, c.url) << c.name;
    EXPECT_EQ(DebugCredentials::GatewayKey, c.key) << c.name;
    EXPECT_EQ(DebugCredentials::GatewayAppId, c.appId) << c.name;
    // Exists being false is not enough by itself: Override() must also come back empty, so that
    // AppSettings stays with its configured gateway.
    if (!c.exists) {
      EXPECT_FALSE(DebugCredentials::Override()) << c.name << ": never another preset";
    }
  }
}

TEST_F(GatewayOverride, AFileWithoutAnAddressKeepsTheConfiguredGatewayAndSaysWhy) {
  // Read before any file exists, so these are the configured values to compare with. The key
  // matters for the second text, where "k-2" stands on the key line but must not replace the
  // configured key.
  const std::string url = AppSettings::Gateway::Url(), key = AppSettings::Gateway::Key();
  for (const char* text : {"", "\nk-2\n"}) {
    DebugCredentials::Reset();
    WriteAppFile(text);
    // A new capture for each text, opened before the read, so the warning found below was logged
    // for this text and not for the one before.
    testsupport::LogCapture log;
    DebugCredentials::ReadOverride();
    EXPECT_FALSE(DebugCredentials::Exists);
    EXPECT_FALSE(DebugCredentials::Override()) << "not the development server";
    EXPECT_EQ(AppSettings::Gateway::Url(), url);
    EXPECT_EQ(AppSettings::Gateway::Key(), key);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no address on its first line")) << "[" << text << "]";
  }
}

TEST_F(GatewayOverride, TheSharedStorageFileIsIgnored) {
  ASSERT_TRUE(engine::files::WriteAllText(storage / "gateway.txt", "https://planted.example.org\nplanted-key"));
  DebugCredentials::ReadOverride();
  EXPECT_FALSE(DebugCredentials::Exists);
  EXPECT_FALSE(DebugCredentials::Override());

  // The shared file is still in place during this second read. The empty key shows that the two
  // files are not merged: "planted-key" does not fill in for the key line the app's file lacks.
  WriteAppFile("https://own.example.org");
  DebugCredentials::ReadOverride();
  EXPECT_TRUE(DebugCredentials::Exists);
  EXPECT_EQ(DebugCredentials::GatewayUrl, "https://own.example.org") << "the app's own file wins";
  EXPECT_TRUE(DebugCredentials::GatewayKey.empty());
}

TEST_F(GatewayOverride, APresetAppliesAtOnceAndClearingItAtTheNextStart) {
  DebugCredentials::SetDevGateway();
  EXPECT_TRUE(DebugCredentials::Exists);
  EXPECT_EQ(AppSettings::Gateway::Url(), DebugCredentials::DevServerUrl);
  EXPECT_EQ(engine::files::ReadAllText(data / "gateway.txt"), DebugCredentials::DevServerUrl);

  DebugCredentials::SetAccGateway();
  EXPECT_EQ(AppSettings::Gateway::Url(), DebugCredentials::AccServerUrl);

  DebugCredentials::SetMCGateway(7);  // clears the stored choice
  EXPECT_FALSE(engine::files::FileExists(data / "gateway.txt"));
  EXPECT_EQ(AppSettings::Gateway::Url(), DebugCredentials::AccServerUrl) << "this run keeps it";
  // Reset drops the address held in memory and ReadOverride looks for the file again, which
  // together stand for a restart.
  DebugCredentials::Reset();
  DebugCredentials::ReadOverride();  // the next start
  EXPECT_FALSE(DebugCredentials::Exists);
}

}  // namespace
