/*
 * Drives the application's start-up sequence frame by frame and checks what it leaves in the
 * preference store, the data folder and the process-wide state. An entry component is created, the
 * permission flag is raised, and the following frames run the steps. The tests centre on one rule:
 * the key "InstallationChecksum" and the file "checksum" must hold the same text, or the store is
 * emptied. Others cover the identifiers, the current user and work done once per process. Since
 * much of this state is static, a test that needs a second start must reset it explicitly.
 */
#include "DevMode/NetworkConnectionTester.h"
#include "StartupFixture.h"
#include "viewer/branding/CustomContentManager.h"
#include "engine/Guid.h"

using namespace Varnok;

namespace {

class InstallationTest : public StartupTest {
 protected:
  // An entry component of its own, as the splash scene places it.
  std::shared_ptr<GlobalInitializer> AddEntry() {
    return engine::Object::Create("GlobalInitializer")->AddComponent<GlobalInitializer>();
  }
  // Runs the entry component's start-up sequence to its end.
  void StartUp() {
    // The entry comes first because some work, such as the frame rate, happens as it is added; the
    // flag then releases the steps that wait for permission.
    AddEntry();
    SplashFlowController::GotPermissions = true;
    Step(3);
  }
  std::string File(const char* name) { return engine::files::ReadAllText(DataFile(name)).value_or("<none>"); }
};

TEST_F(InstallationTest, TheStartUpSequenceWaitsForThePermissionStep) {
  // With no "checksum" file this key is bound to be wiped, so its survival shows that the check
  // has not run yet.
  engine::PlayerPrefs::SetString("InstallationChecksum", "stale");
  AddEntry();
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  Step(100);
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("InstallationChecksum"));  // not checked yet
  EXPECT_FALSE(NetworkConnectionTester::IsRunning());
  EXPECT_EQ(UserInfo::E_Set.Count(), 0u);

  SplashFlowController::GotPermissions = true;
  Step();
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("InstallationChecksum"));  // "checksum" is missing: wiped
  EXPECT_TRUE(NetworkConnectionTester::IsRunning());
  EXPECT_EQ(UserInfo::E_Set.Count(), 1u);
  EXPECT_EQ(DeepLink::E_Set.Count(), 1u);
  EXPECT_TRUE(SettingsManager::CurrentDevSettings());
}

TEST_F(InstallationTest, FirstStartStoresTheInstallationGuidLaterStartsKeepIt) {
  // An unrelated key serves as witness: neither a first start, with key and file both absent, nor
  // a matching later start may empty the store.
  engine::PlayerPrefs::SetString("Keep", "me");
  StartUp();
  std::string guid = engine::PlayerPrefs::GetString("InstallationChecksum");
  EXPECT_TRUE(engine::IsGuid(guid));
  EXPECT_EQ(File("checksum"), guid);
  EXPECT_EQ(engine::PlayerPrefs::GetString("Keep"), "me");

  // The next process: same store, same folder.
  engine::Engine::Get().Reset();
  // Static state is cleared before the preferences are reloaded, so the GUID found by the second
  // start has to come from storage and not from memory.
  ResetProcessState();
  engine::PlayerPrefs::Reload();
  engine::platform::Frame::Install();
  StartUp();
  EXPECT_EQ(engine::PlayerPrefs::GetString("InstallationChecksum"), guid);
  EXPECT_EQ(engine::PlayerPrefs::GetString("Keep"), "me");
  EXPECT_EQ(GlobalInitializer::Checksum(), guid);
}

TEST_F(InstallationTest, AStoreThatDoesNotMatchTheFolderIsWipedWhole) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no "checksum" file
  };
  const std::string guid = "0f8c2b1a-3d4e-4f50-8a6b-7c8d9e0f1a2b";
  const std::string instance = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
  // The upper case entry is the same GUID as the stored one in capitals, so it pins an exact,
  // case-sensitive comparison.
  for (const Case& c : {Case{"missing", nullptr}, Case{"upper case", "0F8C2B1A-3D4E-4F50-8A6B-7C8D9E0F1A2B"},
                        Case{"other", "11111111-2222-4333-8444-555555555555"}}) {
    engine::Engine::Get().Reset();
    ResetProcessState();
    engine::platform::Frame::Install();
    engine::files::Delete(DataFile("checksum"));
    if (c.file) {
      ASSERT_TRUE(engine::files::WriteAllText(DataFile("checksum"), c.file));
    }
    ASSERT_TRUE(engine::files::WriteAllText(DataFile("instanceId"), instance));
    engine::PlayerPrefs::SetString("InstallationChecksum", guid);
    engine::PlayerPrefs::SetString("SessionIdCookie", "JSESSIONID=abc");
    StartUp();
    // The wiping start does not put a new GUID in place: the key stays absent and a mismatched
    // file keeps its old text until Checksum is next read.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("InstallationChecksum")) << c.name;
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SessionIdCookie")) << c.name;
    EXPECT_EQ(File("instanceId"), instance) << c.name;  // files stay
    EXPECT_EQ(File("checksum"), c.file ? c.file : "<none>") << c.name;
    // The wipe is said, with its reason.
    EXPECT_TRUE(Logged(std::string("the file checksum ") +
                       (c.file ? "does not match the preference store" : "is missing") +
                       "; the preference store is wiped"))
        << c.name;
  }
  // The next read of Checksum stores a new installation GUID.
  auto fresh = GlobalInitializer::Checksum();
  EXPECT_TRUE(engine::IsGuid(fresh));
  EXPECT_EQ(engine::PlayerPrefs::GetString("InstallationChecksum"), fresh);
  EXPECT_EQ(File("checksum"), fresh);
}

TEST_F(InstallationTest, IdentifiersAreMadeOnceAndAnEmptyInstanceIdIsReplaced) {
  // The instance id is kept in a file and outlives Reset, while the session id lasts until Reset
  // and then differs.
  auto instance = GlobalInitializer::AppInstanceId();
  EXPECT_TRUE(engine::IsGuid(instance));
  EXPECT_EQ(File("instanceId"), instance);
  EXPECT_EQ(GlobalInitializer::DeviceGuid(), instance);  // the platform reports "n/a"
  auto session = GlobalInitializer::AppSessionId();
  EXPECT_TRUE(engine::IsGuid(session));
  EXPECT_EQ(GlobalInitializer::AppSessionId(), session);

  GlobalInitializer::Reset();
  EXPECT_EQ(GlobalInitializer::AppInstanceId(), instance);  // read back from the file
  EXPECT_NE(GlobalInitializer::AppSessionId(), session);

  GlobalInitializer::Reset();
  ASSERT_TRUE(engine::files::WriteAllText(DataFile("instanceId"), ""));
  auto replaced = GlobalInitializer::AppInstanceId();
  EXPECT_TRUE(engine::IsGuid(replaced));
  EXPECT_NE(replaced, instance);
  EXPECT_EQ(File("instanceId"), replaced);

  // One that holds something other than an id is treated as empty.
  for (const std::string& garbage : {std::string("\x01\xff\x00binary", 9), std::string("not-a-guid")}) {
    // Without this Reset the id from the previous round could be returned from memory and the file
    // would not be read.
    GlobalInitializer::Reset();
    ASSERT_TRUE(engine::files::WriteAllBytes(DataFile("instanceId"), std::vector<uint8_t>(garbage.begin(), garbage.end())));
    auto made = GlobalInitializer::AppInstanceId();
    EXPECT_TRUE(engine::IsGuid(made)) << made;
    EXPECT_EQ(File("instanceId"), made);
  }
  EXPECT_TRUE(Logged("the file instanceId holds no id; a new one is made"));

  GlobalInitializer::Reset();
  // A real platform identifier takes precedence over the instance id used as fallback above.
  engine::platform::DeviceInfo::SetDeviceUniqueIdentifier("device-7");
  EXPECT_EQ(GlobalInitializer::DeviceGuid(), "device-7");

  // A data folder that cannot be written makes the first creation fail.
  GlobalInitializer::Reset();
  // A regular file stands where a parent folder is needed, so the data path below it cannot be
  // created and storing the id throws.
  ASSERT_TRUE(engine::files::WriteAllText(temp / "plain-file", "x"));
  engine::platform::SetPersistentDataPath(temp / "plain-file/data");
  EXPECT_THROW(GlobalInitializer::AppInstanceId(), std::runtime_error);
  engine::platform::SetPersistentDataPath(data);
}

TEST_F(InstallationTest, TheBrandUserIsSetBeforeTheBrandingHookAndAFailingStepDoesNotStopTheRest) {
  WriteAsset("Settings/brandUserInfo.json", R"({"Name":"Brand","ProfileInfo":{"Logo":"x"}})");
  // A subscriber of the user record that fails while the brand user is set.
  UserInfo::E_Set += [] { throw std::runtime_error("listener failed"); };
  StartUp();
  ASSERT_TRUE(UserInfo::Instance());
  EXPECT_EQ(UserInfo::Instance()->Name, "Brand");
  EXPECT_TRUE(Logged("start-up step \"brand user info\" failed: listener failed"));
  // The branding hook was not yet subscribed when the brand user was set, so that change starts no
  // download. The user stays set although a listener threw.
  EXPECT_EQ(CustomContentManager::DownloadsStarted(), 0);
  EXPECT_TRUE(NetworkConnectionTester::IsRunning());  // later steps ran
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);

  // The throwing listener must go first, or it would fire again in Set. Clearing all and adding
  // the hook once makes the expected count exactly 1, even for a null user.
  UserInfo::E_Set.Clear();
  UserInfo::E_Set += &CustomContentManager::DownloadGlobalSettings;
  UserInfo::Set(nullptr);
  EXPECT_EQ(CustomContentManager::DownloadsStarted(), 1);
}

TEST_F(InstallationTest, ABrokenBrandUserAssetSetsNobody) {
  WriteAsset("Settings/brandUserInfo.json", "{ not json");
  StartUp();
  // Unparsable JSON leaves no user record at all rather than an empty one, and the later steps
  // still run.
  EXPECT_FALSE(UserInfo::HasInstance());
  EXPECT_TRUE(NetworkConnectionTester::IsRunning());
}

TEST_F(InstallationTest, TheDeepLinkUserBecomesTheCurrentUser) {
  StartUp();
  engine::PlayerPrefs::SetString("SessionIdCookie", "JSESSIONID=abc");
  engine::PlayerPrefs::SetString("AuthProvider", "portal");
  auto owner = std::make_shared<UserInfo>();
  owner->Name = "Owner";
  DeepLink::UserInfo = owner;
  // Start-up subscribed the handler that answers this event, so StartUp has to come before it. The
  // current user gets the fixed name "dLink", not the link's "Owner", and the earlier sign-in's
  // cookie and provider are removed.
  DeepLink::E_Set();
  ASSERT_TRUE(UserInfo::Instance());
  EXPECT_EQ(UserInfo::Instance()->Name, "dLink");
  EXPECT_EQ(UserInfo::Instance()->Source, UserInfo::UserInfoSource::Deeplink);
  EXPECT_EQ(engine::PlayerPrefs::GetString("Credentials:Username"), "dLink");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("SessionIdCookie"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("AuthProvider"));

  // A link without a user leaves the current user as it was.
  DeepLink::UserInfo.reset();  // a cleared link
  DeepLink::E_Set();
  EXPECT_EQ(UserInfo::Instance()->Name, "dLink");
}

TEST_F(InstallationTest, OnlyTheFirstEntryComponentDoesTheOneTimeWork) {
  ASSERT_TRUE(engine::files::WriteAllBytes(DataFile("analyticsConsent"), {1}));
  StartUp();
  EXPECT_TRUE(engine::platform::EngineAnalytics::enabled());
  EXPECT_EQ(engine::Log::GetStackTraceType(engine::LogLevel::Warning), engine::StackTraceType::None);
  EXPECT_NE(engine::Log::GetStackTraceType(engine::LogLevel::Error), engine::StackTraceType::None);
  // Two effects of the first start are undone by hand to see which the second entry repeats: the
  // frame rate returns from 30 to 60, but the tester stays stopped. Permission is still granted,
  // so the second entry is not merely waiting.
  NetworkConnectionTester::Stop();
  engine::Application::SetTargetFrameRate(30);
  AddEntry();
  Step(3);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_FALSE(NetworkConnectionTester::IsRunning());
}

TEST_F(InstallationTest, EngineAnalyticsFollowTheConsentAnswerWhenNeverAsked) {
  // Starting from enabled proves that adding the entry switches analytics off, before any frame or
  // permission; the consent event then switches them on.
  engine::platform::EngineAnalytics::SetEnabled(true);
  AddEntry();
  EXPECT_FALSE(engine::platform::EngineAnalytics::enabled());
  AnalyticsConsentController::E_OnConsentResolvedOneShot(true);
  EXPECT_TRUE(engine::platform::EngineAnalytics::enabled());
}

}  // namespace
