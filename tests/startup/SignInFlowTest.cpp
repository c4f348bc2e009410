// Pairing and signing in through the splash dialogs, phone and desktop headset, against
// the local portal serving the sample tour.
#include <nlohmann/json.hpp>

#include "StartupFixture.h"
#include "accounts/LoginPlugin/LogInData.h"
#include "accounts/LoginScreen/LogInController.h"
#include "engine/Screen.h"
#include "engine/platform/Desktop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "startup/RftSplashFlowController.h"
#include "portal/PortalServer.h"

using namespace Varnok;

namespace {

// Starts a portal for each test and points the application settings at it. The portal has to be
// running before the settings are written, because its base URL goes into them. The splash scene
// registered here is the phone's; the headset tests register their own over it.
class SignInFlowTest : public StartupTest {
 protected:
  tools::portal::PortalServer portal{std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour"};

  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(portal.Start());
    WriteAsset("Settings/AppSettings.json", R"({"GatewayUrl":")" + portal.BaseUrl() + R"(","GatewayKey":")" +
                                                tools::portal::PortalServer::kDefaultKey + R"(","GatewayAppId":")" +
                                                tools::portal::PortalServer::kDefaultAppId + R"("})");
    ASSERT_TRUE(engine::files::WriteAllBytes(DataFile("analyticsConsent"), {1}));
    scenes::RegisterScenes();
  }
  static bool Active(const std::string& name) { return engine::FindObject(name) != nullptr; }
  static bool Click(const std::string& name) { return engine::ui::ExecuteClick(engine::FindObject(name)); }
  static std::string Label(const std::string& name) {
    auto o = engine::FindObject(name, true);
    auto text = o ? o->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
    return text ? text->text : "<none>";
  }
  // Clicks pair device, approves the code it shows, and waits for the sign-in; whether the
  // dialog took no input meanwhile goes to `waitedLocked`.
  void PairThroughTheDialog(bool* waitedLocked = nullptr) {
    // The ASSERT macros need a function that returns void, which is why the locked state goes out
    // through a pointer.
    ASSERT_TRUE(StepUntil([] { return Active("LoginDialog"); }, 1200));
    Step(30);
    ASSERT_TRUE(Click("PairDeviceButton"));
    // The code shows in its own window below the dialog.
    ASSERT_TRUE(StepUntil([] { return Active("PairingCodeDialog") && !Label("PairingCode").empty(); }, 600));
    const std::string shown = Label("PairingCode");
    const auto codes = portal.PendingPairingCodes();
    // Exactly one code may be pending, which also makes the uses of codes[0] below valid.
    ASSERT_EQ(codes.size(), 1u);
    // The label may hold other text around the code, so it is searched rather than compared.
    EXPECT_NE(shown.find(codes[0]), std::string::npos) << shown;
    ASSERT_TRUE(portal.ApprovePairingCode(codes[0]));
    bool locked = false;
    ASSERT_TRUE(StepUntil(
        [&] {
          auto group = engine::FindObject("LoginDialog", true)->GetComponent<engine::ui::CanvasGroup>();
          // The lock lasts only while the sign-in runs, so it is sampled on every frame and kept
          // once seen. A dialog without a canvas group counts as unlocked.
          locked = locked || (group && !group->interactable);
          // The skip button's change to "Continue" is the sign that the sign-in is complete.
          return Label("SkipButton") == "Continue";
        },
        60 * 12));
    if (waitedLocked) *waitedLocked = locked;
  }
};

TEST_F(SignInFlowTest, ThePhoneDialogPairsSignsInAndGoesOn) {
  engine::SceneManager::LoadScene(scenes::kSplash);
  PairThroughTheDialog();
  EXPECT_TRUE(LogInController::WasSessionRenewHandled);
  ASSERT_TRUE(UserInfo::HasLiveInstance());
  EXPECT_EQ(UserInfo::Instance()->PublicId, tools::portal::PortalServer::kDefaultPublicId);
  auto stored = LogInData::LoadFromPrefs();
  ASSERT_TRUE(stored) << "a fresh pairing is stored for the next start";
  // The public id the portal gave out is what gets stored as the primary credential.
  EXPECT_EQ(stored->PrimaryCredential, tools::portal::PortalServer::kDefaultPublicId);
  // A fresh pairing closes the dialog once the branding is in; the viewer follows.
  ASSERT_TRUE(StepUntil([] { return engine::SceneManager::activeBuildIndex() == 1; }, 600));
}

TEST_F(SignInFlowTest, TheHeadsetDialogPairsAfterTheProtocolQuestion) {
  engine::SceneManager::Register(scenes::kSplash, "RftSplash", scenes::BuildRftSplash);
  // The command line holds just the program's path, so this start carries no link.
  engine::platform::CommandLine::Set({"/opt/lumora/viewer"});
  // The largest mode comes last; the splash scene must pick it within its first frame.
  engine::Screen::SetDisplayResolutions({{1280, 720, 60}, {1920, 1080, 60}, {2560, 1440, 60}});
  engine::SceneManager::LoadScene(scenes::kSplash);
  Step(1);
  // The largest mode of the display, full screen.
  EXPECT_EQ(engine::Screen::width(), 2560);
  EXPECT_EQ(engine::Screen::height(), 1440);
  EXPECT_TRUE(engine::Screen::fullScreen);
  // Nothing registered: the question holds the flow until it is answered.
  ASSERT_TRUE(StepUntil([] { return Active("ProtocolDialog"); }, 300));
  // Two more seconds' worth of frames give the login dialog time to appear if the question did not
  // hold it back.
  Step(120);
  EXPECT_FALSE(Active("LoginDialog"));
  // Declining the registration still lets the flow go on to pairing.
  ASSERT_TRUE(Click("ProtocolNoButton"));
  bool waitedLocked = false;
  PairThroughTheDialog(&waitedLocked);
  // Once paired, the dialog waits for the sign-in without taking input.
  EXPECT_TRUE(waitedLocked);
  EXPECT_TRUE(RftLogInDialog::WasSessionRenewHandled);
  EXPECT_FALSE(LogInController::WasSessionRenewHandled) << "each edition's dialog has its own flag";
  // Stored here too, as with the phone's dialog.
  EXPECT_TRUE(LogInData::LoadFromPrefs());
  ASSERT_TRUE(StepUntil([] { return engine::SceneManager::activeBuildIndex() == 1; }, 900));
}

TEST_F(SignInFlowTest, ARegisteredProtocolPassesItsLinkOnAndSkipsTheDialog) {
  engine::SceneManager::Register(scenes::kSplash, "RftSplash", scenes::BuildRftSplash);
  const std::string exe = "/opt/lumora/viewer";
  nlohmann::json registry;
  // The registered command is the quoted program path followed by the quoted "%1", where the
  // system puts the link. It names the same path as the command line below, so the protocol counts
  // as registered and no question is needed. The file must be in place before the splash scene
  // loads.
  registry[RftSplashFlowController::kProtocolKey] = "\"" + exe + "\" \"%1\"";
  ASSERT_TRUE(engine::files::WriteAllText(DataFile("registry.json"), registry.dump()));
  // The link follows the program path as its argument; its galleryId becomes the viewable id
  // checked at the end.
  engine::platform::CommandLine::Set({exe, "lumora://https://tours.example/share?galleryId=city-walk&shareType=Gallery"});
  engine::SceneManager::LoadScene(scenes::kSplash);
  bool asked = false;
  ASSERT_TRUE(StepUntil([&] {
    // Collected over all frames, since a dialog that opened and closed again would escape a single
    // check at the end.
    asked = asked || Active("ProtocolDialog") || Active("LoginDialog");
    return engine::SceneManager::activeBuildIndex() == 1;
  }, 1800));
  // Nothing was paired in this test, so the viewer was reached by the link alone, without a login
  // dialog.
  EXPECT_FALSE(asked);
  EXPECT_TRUE(DeepLink::IsSet);
  EXPECT_EQ(DeepLink::ViewableId, "city-walk");
}

}  // namespace
