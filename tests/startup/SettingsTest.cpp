/*
 * Checks the user and developer settings, the application settings and the log switches by writing
 * files and reading the values back. The settings manager keeps its documents once they are read,
 * so a test that changes a file calls Forget before it expects new values. The application
 * settings live in a scene component and are read again after an engine reset instead. Many checks
 * compare the file's text afterwards, because reading must leave even a refused file as it was.
 */
#include <cmath>
#include <typeinfo>

#include "foundation/Settings/AppSettings.h"
#include "foundation/Settings/SettingsManager.h"
#include "StartupFixture.h"
#include "engine/Json.h"

using namespace Varnok;

namespace {

class SettingsTest : public StartupTest {
 protected:
  std::string UserFile() { return DataFile("userSettings.json"); }
  std::string DevFile() { return DataFile("devSettings.json"); }
  std::string Read(const std::string& path) { return engine::files::ReadAllText(path).value_or("<none>"); }
};

TEST_F(SettingsTest, UserSettingsAreWrittenUnderTheirPrivateFieldNames) {
  auto s = SettingsManager::CurrentUserSettings();
  EXPECT_FALSE(engine::files::Exists(UserFile()));  // defaults are not written
  EXPECT_TRUE(s->GyroEnabled());
  EXPECT_FLOAT_EQ(s->RotationSensivity(), 2.0f);

  s->SetGyroEnabled(true);  // unchanged: no save
  EXPECT_FALSE(engine::files::Exists(UserFile()));
  s->SetRotationSensivity(2.0f);  // saved every time
  // The whole text is compared, which fixes the key order, the "2.0" form and the two separate VA
  // keys. A renamed field would no longer find the values in files already saved.
  EXPECT_EQ(Read(UserFile()),
            R"({"_bgmMuted":false,"_gyroEnabled":true,"_rotationSensivity":2.0,"_VAenabled":false,"VAEnabled":false})");

  // The setter clamps to the range 1 to 4: 0.5 becomes 1 and 9 becomes 4.
  s->SetRotationSensivity(0.5f);
  EXPECT_FLOAT_EQ(s->RotationSensivity(), 1.0f);
  s->SetRotationSensivity(9.0f);
  EXPECT_FLOAT_EQ(s->RotationSensivity(), 4.0f);
  // One setter writes both VA keys, so they agree in any file saved this way.
  s->SetVAEnabled(true);
  s->SetBgmMuted(true);
  auto written = engine::json::Parse(Read(UserFile()));
  EXPECT_EQ(written["_rotationSensivity"], 4.0);
  EXPECT_EQ(written["_VAenabled"], true);
  EXPECT_EQ(written["VAEnabled"], true);
  EXPECT_EQ(written["_bgmMuted"], true);

  // Drops the documents in memory, so the values below can only come from the file.
  SettingsManager::Forget();
  auto again = SettingsManager::CurrentUserSettings();
  EXPECT_TRUE(again->VAEnabled());
  EXPECT_TRUE(again->BgmMuted());
  EXPECT_FLOAT_EQ(again->RotationSensivity(), 4.0f);
}

TEST_F(SettingsTest, ReadingUserSettingsNeverWritesTheFile) {
  // The later of the two VA keys wins, but the file is not rewritten while it is read.
  const std::string differing = R"({"_gyroEnabled":false,"_VAenabled":false,"VAEnabled":true})";
  ASSERT_TRUE(engine::files::WriteAllText(UserFile(), differing));
  auto s = SettingsManager::CurrentUserSettings();
  EXPECT_TRUE(s->VAEnabled());
  // The default is true, so false proves that the file was really read.
  EXPECT_FALSE(s->GyroEnabled());
  EXPECT_EQ(Read(UserFile()), differing);

  // A member failing after "VAEnabled": defaults in memory, and the file as it was.
  const std::string failsLater = R"({"_gyroEnabled":false,"VAEnabled":true,"_bgmMuted":"yes"})";
  ASSERT_TRUE(engine::files::WriteAllText(UserFile(), failsLater));
  SettingsManager::Forget();
  s = SettingsManager::CurrentUserSettings();
  // The members read before the failing one are given up too: the file is taken as a whole or not
  // at all.
  EXPECT_FALSE(s->VAEnabled());
  EXPECT_TRUE(s->GyroEnabled());
  EXPECT_EQ(Read(UserFile()), failsLater);
}

TEST_F(SettingsTest, ValuesReadFromFilesFollowTheSettersRules) {
  struct Case {
    const char* file;
    float sensitivity;  // 2 (the default): the whole file was refused
  };
  // The first three cases are finite floats and are clamped: 0.25 and -7 to 1, 1e30 to 4. 1e39 is
  // beyond the largest float, about 3.4e38, and 1e400 beyond the largest double, about 1.8e308.
  // Both would end as infinity, so the file is refused rather than clamped to 4.
  for (const Case& c : {Case{R"({"_rotationSensivity":0.25})", 1.0f}, Case{R"({"_rotationSensivity":1e30})", 4.0f},
                        Case{R"({"_rotationSensivity":-7})", 1.0f}, Case{R"({"_rotationSensivity":1e39,"_gyroEnabled":false})", 2.0f},
                        Case{R"({"_rotationSensivity":1e400,"_gyroEnabled":false})", 2.0f}}) {
    SettingsManager::Forget();
    ASSERT_TRUE(engine::files::WriteAllText(UserFile(), c.file));
    auto s = SettingsManager::CurrentUserSettings();
    EXPECT_FLOAT_EQ(s->RotationSensivity(), c.sensitivity) << c.file;
    EXPECT_TRUE(std::isfinite(s->RotationSensivity())) << c.file;
    if (c.sensitivity == 2.0f) {
      // These files say false, so the default of true shows that the other members were refused
      // along with the number.
      EXPECT_TRUE(s->GyroEnabled()) << c.file;
    }
    EXPECT_EQ(Read(UserFile()), c.file);
  }

  // A render scale overflowing float passes no lower bound: the developer file is refused.
  SettingsManager::Forget();
  // These are the device values the developer settings fall back to. They differ from the file's,
  // so 1.25 and an msaa of 0 below show that nothing was taken from it.
  engine::XRSettings::eyeTextureResolutionScale = 1.25f;
  engine::QualitySettings::antiAliasing = 0;
  ASSERT_TRUE(engine::files::WriteAllText(DevFile(), R"({"_renderScale":1e39,"_msaa":2})"));
  auto dev = SettingsManager::CurrentDevSettings();
  EXPECT_FLOAT_EQ(dev->RenderScale(), 1.25f);
  EXPECT_EQ(dev->Msaa(), 0);
  EXPECT_TRUE(std::isfinite(engine::XRSettings::eyeTextureResolutionScale));
}

TEST_F(SettingsTest, BrokenFilesFallBackToDefaultsAndStayOnDisk) {
  // Three kinds of damage: text that does not parse, a member of the wrong type, and a root that
  // is an array instead of an object.
  for (const char* broken : {"{not json", R"({"_gyroEnabled":"yes"})", "[]"}) {
    SettingsManager::Forget();
    ASSERT_TRUE(engine::files::WriteAllText(UserFile(), broken));
    ASSERT_TRUE(engine::files::WriteAllText(DevFile(), broken));
    auto user = SettingsManager::CurrentUserSettings();
    EXPECT_TRUE(user->GyroEnabled()) << broken;
    EXPECT_FLOAT_EQ(user->RotationSensivity(), 2.0f) << broken;
    auto dev = SettingsManager::CurrentDevSettings();
    EXPECT_FLOAT_EQ(dev->DrawingSmoothing(), 5.0f) << broken;
    EXPECT_EQ(Read(DevFile()), broken);
    EXPECT_EQ(Read(UserFile()), broken);
  }
}

TEST_F(SettingsTest, DeveloperSettingsTakeDeviceDefaultsAndAreApplied) {
  // A scale of 0 cannot serve as a default, so 1.0 is used and also written back to the XR
  // settings. The viewport scale of 0.8 and the antialiasing of 4 are usable and are taken over
  // unchanged.
  engine::XRSettings::eyeTextureResolutionScale = 0;  // an XR layer that reports nothing yet
  engine::XRSettings::renderViewportScale = 0.8f;
  engine::QualitySettings::antiAliasing = 4;
  SettingsManager::LoadSettings();
  auto dev = SettingsManager::CurrentDevSettings();
  EXPECT_FALSE(engine::files::Exists(DevFile()));
  EXPECT_FLOAT_EQ(dev->RenderScale(), 1.0f);
  EXPECT_FLOAT_EQ(dev->RenderScaleHUD(), 1.0f);
  EXPECT_FLOAT_EQ(dev->ViewportScale(), 0.8f);
  EXPECT_EQ(dev->Msaa(), 4);
  EXPECT_FLOAT_EQ(dev->DrawingSmoothing(), 5.0f);
  EXPECT_TRUE(dev->MaxFPSMode());
  EXPECT_TRUE(dev->SharedExperienceEnabled());
  EXPECT_FALSE(dev->NotifyLoadTimes());
  EXPECT_FALSE(dev->ConnectionStatusDisplay());
  EXPECT_FLOAT_EQ(engine::XRSettings::eyeTextureResolutionScale, 1.0f);

  // A stored scale below 0.2 takes the device default; the rest is read and applied.
  SettingsManager::Forget();
  // 0.1 is under the limit, so the render scale becomes this 1.5, while the HUD scale of 0.7 is
  // kept as stored.
  engine::XRSettings::eyeTextureResolutionScale = 1.5f;
  ASSERT_TRUE(engine::files::WriteAllText(DevFile(), R"({"_renderScale":0.1,"_renderScaleHUD":0.7,"_msaa":2})"));
  SettingsManager::LoadSettings();
  dev = SettingsManager::CurrentDevSettings();
  EXPECT_FLOAT_EQ(dev->RenderScale(), 1.5f);
  EXPECT_FLOAT_EQ(dev->RenderScaleHUD(), 0.7f);
  EXPECT_EQ(engine::QualitySettings::antiAliasing, 2);
  EXPECT_FLOAT_EQ(engine::XRSettings::eyeTextureResolutionScale, 1.5f);

  // Loading again while documents are current does nothing.
  ASSERT_TRUE(engine::files::WriteAllText(DevFile(), R"({"_msaa":8})"));
  // The file now says 8 but the value stays 2, because no Forget came before this call.
  SettingsManager::LoadSettings();
  EXPECT_EQ(SettingsManager::CurrentDevSettings()->Msaa(), 2);
}

TEST_F(SettingsTest, AFailedSaveIsLoggedAndKeepsTheChangeInMemory) {
  auto s = SettingsManager::CurrentUserSettings();
  // A folder in the file's place: the temporary is written, the rename over it fails.
  ASSERT_TRUE(engine::files::CreateDirectories(UserFile() + "/occupied"));
  // The default is true, so this is a real change and triggers a save; an unchanged value would
  // not reach the failing rename.
  s->SetGyroEnabled(false);
  EXPECT_TRUE(Logged("Cannot save settings to userSettings.json"));
  EXPECT_FALSE(s->GyroEnabled());
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(data)) names.push_back(e.path().filename().string());
  // The folder standing in the file's place is the only entry; a temporary that was not removed
  // would add a second name.
  EXPECT_EQ(names, std::vector<std::string>{"userSettings.json"});  // no temporary left behind
}

// The main asset also carries the _Dev entries that the developer override falls back to. The
// fallback asset has just a URL and a key, so anything else read from it takes its default.
class AppSettingsTest : public StartupTest {
 protected:
  static constexpr const char* kMain =
      R"({"GatewayUrl":"http://main","GatewayKey":"main-key-6b1f","GatewayAppId":"main-app","GatewayKey_Dev":"dev-key-93c2","GatewayAppId_Dev":"dev-app","CanLoadLocalContent":true})";
  static constexpr const char* kFallback = R"({"GatewayUrl":"http://fallback","GatewayKey":"fallback-key"})";
};

TEST_F(AppSettingsTest, TheFirstAssetWinsAndABrokenOneFallsBack) {
  WriteAsset("Settings/AppSettings.json", kMain);
  WriteAsset("Settings/AppSettings_fallback.json", kFallback);
  EXPECT_EQ(AppSettings::Gateway::Url(), "http://main");
  EXPECT_EQ(AppSettings::Gateway::Key(), "main-key-6b1f");
  EXPECT_TRUE(AppSettings::CanLoadLocalContent());
  EXPECT_TRUE(AppSettings::Instance()->_fallbackSettingsModel);  // both are read
  EXPECT_TRUE(Logged("AppSettings loaded"));

  engine::Engine::Get().Reset();  // a new scene component reads the assets again
  WriteAsset("Settings/AppSettings.json", "{ broken");
  // The main asset no longer parses, so the values come from the fallback, which has no
  // CanLoadLocalContent entry and therefore gives false.
  EXPECT_EQ(AppSettings::Gateway::Url(), "http://fallback");
  EXPECT_FALSE(AppSettings::CanLoadLocalContent());

  engine::Engine::Get().Reset();
  std::filesystem::remove(assets + "/Settings/AppSettings.json");
  std::filesystem::remove(assets + "/Settings/AppSettings_fallback.json");
  EXPECT_EQ(AppSettings::Gateway::Url(), "");
  EXPECT_FALSE(AppSettings::Instance()->CurrentModel());
  // The log outlives the engine reset: one line is from the main asset, one from the fallback, and
  // the third round adds none.
  EXPECT_EQ(CountLogged("AppSettings loaded"), 2);  // nothing read: a warning instead
  EXPECT_TRUE(Logged("AppSettings: neither Settings/AppSettings.json nor Settings/AppSettings_fallback.json could be read"));
  // Both gateway keys contain the text "key", so a log line that printed either of them would fail
  // here.
  for (auto& line : Logs()) EXPECT_EQ(line.find("key"), std::string::npos) << line;
}

TEST_F(AppSettingsTest, TheDeveloperOverrideReplacesTheGateway) {
  WriteAsset("Settings/AppSettings.json", kMain);
  struct Case {
    std::string url, key, appId;
    bool acc;
    std::string wantUrl, wantKey, wantAppId;
  };
  // Each override field that is filled in wins by itself. An empty URL becomes the development
  // server's, or the acceptance one's when UseAcc is set; an empty key or app id comes from the
  // _Dev entries of the main asset. There is no reset between the cases, so the override has to be
  // looked up at every read.
  for (const Case& c : std::vector<Case>{
           {"http://override", "over-key", "over-app", false, "http://override", "over-key", "over-app"},
           {"http://override", "", "", false, "http://override", "dev-key-93c2", "dev-app"},
           {"", "", "", false, DebugCredentials::DevServerUrl, "dev-key-93c2", "dev-app"},
           {"", "", "", true, DebugCredentials::AccServerUrl, "dev-key-93c2", "dev-app"},
       }) {
    DebugCredentials::Exists = true;
    DebugCredentials::GatewayUrl = c.url;
    DebugCredentials::GatewayKey = c.key;
    DebugCredentials::GatewayAppId = c.appId;
    DebugCredentials::UseAcc = c.acc;
    EXPECT_EQ(AppSettings::Gateway::Url(), c.wantUrl);
    EXPECT_EQ(AppSettings::Gateway::Key(), c.wantKey);
    EXPECT_EQ(AppSettings::Gateway::AppId(), c.wantAppId);
  }
  DebugCredentials::UseAcc = false;
  DebugCredentials::Exists = false;
  // Switching the override off is enough to get the main values back, with no reload.
  EXPECT_EQ(AppSettings::Gateway::AppId(), "main-app");
}

TEST_F(AppSettingsTest, TheShippedAssetsPointAtTheLocalPortal) {
  // The source tree's own assets, as the runner loads them by default.
  EXPECT_EQ(AppSettings::Gateway::Url().rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_FALSE(AppSettings::Gateway::Key().empty());
}

}  // namespace

namespace one {
struct Widget {};
}  // namespace one
namespace two {
// Shares its short name with the type above, so one entry in the log configuration governs both.
struct Widget {};
struct Other {};
}  // namespace two

namespace {

TEST_F(StartupTest, LogSwitchesArePerShortClassName) {
  std::filesystem::remove(assets + "/LogConfigObject.json");
  EXPECT_TRUE(LogConfigurer::ShouldLog<one::Widget>());
  EXPECT_TRUE(LogConfigurer::ShouldLog<two::Widget>());
  // Two questions give two warnings: a missing file is not remembered, which is also why the file
  // written next is picked up without a Forget.
  EXPECT_EQ(CountLogged("No LogConfig file has been supplied. All classes will use log"), 2);

  WriteAsset("LogConfigObject.json",
             R"({"ShouldLogAll":false,"Configs":[{"Class":"Widget","UseLog":false},{"Class":"Widget","UseLog":true},)"
             R"({"Class":"other","UseLog":true}]})");
  // Widget is listed twice, first off and then on, and counts as on.
  EXPECT_TRUE(LogConfigurer::ShouldLog<one::Widget>());
  EXPECT_TRUE(LogConfigurer::ShouldLog<two::Widget>());
  // The entry is spelled "other", so it does not match, and with ShouldLogAll false an unlisted
  // class stays silent.
  EXPECT_FALSE(LogConfigurer::ShouldLog<two::Other>());  // names are case-sensitive
  // The global switch overrides an entry that says on. It is static, so it is set back for
  // whatever runs next.
  LogConfigurer::LoggingEnabled = false;
  EXPECT_FALSE(LogConfigurer::ShouldLog<one::Widget>());
  LogConfigurer::LoggingEnabled = true;

  // A configuration that was read is kept, so it must be dropped before the next file counts. That
  // file holds a number where a list belongs, and a failed load lets every class log.
  LogConfigurer::Forget();
  WriteAsset("LogConfigObject.json", R"({"Configs": 3})");
  EXPECT_TRUE(LogConfigurer::ShouldLog<two::Other>());
  EXPECT_TRUE(Logged("Failed to load DBG logger config!"));
}

}  // namespace
