/*
 * Runs the splash scene against a local portal server and checks what it waits for and where it
 * ends. Each test prepares files and flags first, loads the splash, then steps frames until a
 * condition holds. Results are read from scene objects, the flow's static flags, the portal's
 * recorded requests and the temporary data folder. The scene with build index 0 is the splash, and
 * reaching index 1 means the flow has left it.
 */
#include "StartupFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "portal/PortalServer.h"
#include "scenes/Scenes.h"

using namespace Varnok;
using engine::android::PermissionService;

namespace {

class SplashFlowTest : public StartupTest {
 protected:
  tools::portal::PortalServer portal;

  // The base runs first because PointGatewayAt writes into the asset copy it makes. The portal has
  // to be started before its address goes into the settings.
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(portal.Start());
    PointGatewayAt(portal.BaseUrl());
    scenes::RegisterScenes();
  }
  // Replaces the whole settings file in the temporary asset copy. The url goes into the JSON
  // unescaped, so it must not contain quotes or backslashes. Call it before LoadSplash.
  void PointGatewayAt(const std::string& url) {
    WriteAsset("Settings/AppSettings.json", R"({"GatewayUrl":")" + url + R"(","GatewayKey":"k-7d1e"})");
  }
  void LoadSplash() { engine::SceneManager::LoadScene(scenes::kSplash); }

  static bool Active(const std::string& name) { return engine::FindObject(name) != nullptr; }
  // Dereferences the lookup and the component unchecked, so the splash must be loaded first.
  static float CoverAlpha() {
    return engine::FindObject("CoverScreen", true)->GetComponent<engine::ui::Image>()->color.a;
  }
  static bool Click(const std::string& name) { return engine::ui::ExecuteClick(engine::FindObject(name)); }
  // Counts exact path matches among the requests the portal currently holds; a test that runs
  // several rounds clears them between rounds.
  int GeolocationRequests() {
    int n = 0;
    for (auto& r : portal.Requests()) n += r.path == "/geolocation";
    return n;
  }
};

TEST_F(SplashFlowTest, TheFlowWaitsForEachNeighbourInTurnThenOpensTheLoginDialog) {
  // Raised before the scene loads and lowered by hand further down, so the test decides when the
  // cover may go.
  GlobalCustomContentDownloader::IsDownloading = true;
  LoadSplash();
  ASSERT_EQ(engine::SceneManager::activeBuildIndex(), 0);

  // Geolocation first, then the three permission questions; only then the start-up sequence.
  bool releasedEarly = false;
  // The predicate runs before every frame, so a release with fewer than three permission requests
  // is caught even if the rest arrive later.
  ASSERT_TRUE(StepUntil([&] {
    if (PermissionService::Requests().size() < 3 && SplashFlowController::GotPermissions) releasedEarly = true;
    return SplashFlowController::GotPermissions;
  }));
  EXPECT_FALSE(releasedEarly);
  EXPECT_EQ(GeolocationRequests(), 1);
  ASSERT_TRUE(PortalAPI::geolocation());
  EXPECT_EQ(PortalAPI::geolocation()->City, "Krakow");
  // The settings do hold a gateway key, but this request must go out without it in the header.
  EXPECT_FALSE(portal.Requests()[0].Header("X-API-KEY"));
  ASSERT_EQ(KafkaAPI::StartupCache().size(), 1u);  // no consent yet: held in memory
  EXPECT_EQ(KafkaAPI::StartupCache()[0]->event_name, "AppStart");
  EXPECT_EQ(PermissionService::Requests().size(), 3u);
  Step();
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("InstallationChecksum"));  // the entry component ran

  // The consent question is shown over the covers and holds the flow.
  ASSERT_TRUE(StepUntil([] { return Active("ConsentDialog"); }, 5));
  // 180 frames are three seconds without an answer, and the cover must still be fully opaque.
  Step(180);
  EXPECT_TRUE(DeepLink::InviteStatusResolved);
  EXPECT_FLOAT_EQ(CoverAlpha(), 1.0f);
  EXPECT_TRUE(Active("SceneStartCover"));
  ASSERT_TRUE(Click("ConsentNoButton"));
  EXPECT_FALSE(Active("ConsentDialog"));
  // A refusal is stored as the single byte 0; the tests that skip the question write the byte 1
  // beforehand.
  EXPECT_EQ(engine::files::ReadAllBytes(DataFile("analyticsConsent")), std::vector<uint8_t>{0});

  // The branding download still holds the cover.
  Step(120);
  EXPECT_FLOAT_EQ(CoverAlpha(), 1.0f);
  EXPECT_TRUE(Active("SceneStartCover"));
  GlobalCustomContentDownloader::IsDownloading = false;

  // Cover out, logo in and out, then the login dialog.
  ASSERT_TRUE(StepUntil([] { return Active("LoginDialog"); }, 600));
  EXPECT_FALSE(Active("SceneStartCover"));
  // At or below zero is accepted, so a fade that steps slightly past zero still passes.
  EXPECT_LE(CoverAlpha(), 0.0f);
  EXPECT_LE(engine::FindObject("Logo", true)->GetComponent<engine::ui::Image>()->color.a, 0.0f);
  Step(120);
  EXPECT_EQ(engine::SceneManager::activeBuildIndex(), 0);  // the dialog waits for the user

  ASSERT_TRUE(Click("SkipButton"));
  ASSERT_TRUE(StepUntil([] { return engine::SceneManager::activeBuildIndex() == 1; }, 300));
  EXPECT_TRUE(Logged("scene 1 loaded"));
  EXPECT_EQ(GeolocationRequests(), 1);
}

TEST_F(SplashFlowTest, ADeepLinkSkipsTheLoginAndAnAnsweredConsentIsNotAskedAgain) {
  ASSERT_TRUE(engine::files::WriteAllBytes(DataFile("analyticsConsent"), {1}));
  DeepLink::IsSet = true;
  LoadSplash();
  bool dialogSeen = false;
  ASSERT_TRUE(StepUntil([&] {
    // Remembers a dialog seen in any checked frame, since one that opened and closed again would
    // be missed by a check at the end.
    dialogSeen = dialogSeen || Active("LoginDialog") || Active("ConsentDialog");
    return engine::SceneManager::activeBuildIndex() == 1;
  }));
  EXPECT_FALSE(dialogSeen);
  EXPECT_TRUE(engine::platform::EngineAnalytics::enabled());
}

TEST_F(SplashFlowTest, WithoutANetworkTheGeolocationIsGivenUpAndTheFlowGoesOn) {
  // Read before Stop, so the gateway address names a port where the portal no longer listens.
  int closedPort = portal.Port();
  portal.Stop();
  PointGatewayAt("http://127.0.0.1:" + std::to_string(closedPort));
  LoadSplash();
  ASSERT_TRUE(StepUntil([] { return SplashFlowController::GotPermissions; }));
  // The flag only says that this step is over: it is true here although no geolocation was stored.
  EXPECT_TRUE(SplashFlowController::geoAcquired);
  EXPECT_FALSE(PortalAPI::geolocation());
}

TEST_F(SplashFlowTest, AnUnparsableOrErrorAnswerStoresNoGeolocationAndIsNotRetried) {
  // The first answer has a good status and a broken body, the second a readable body under a 503,
  // so parsing and status must each reject on their own.
  for (auto answer : {tools::portal::CannedResponse{200, "{ nope", "application/json"},
                      tools::portal::CannedResponse{503, "{\"City\":\"Down\"}", "application/json"}}) {
    // Each round repeats SetUp's resets and frame hook in the same order. The settings file is
    // left as it is, so the gateway still points at the portal.
    engine::Engine::Get().Reset();
    ResetProcessState();
    engine::platform::Frame::Install();
    portal.ClearRequests();
    portal.SetGeolocationResponse(answer);
    LoadSplash();
    ASSERT_TRUE(StepUntil([] { return SplashFlowController::GotPermissions; })) << answer.status;
    EXPECT_FALSE(PortalAPI::geolocation()) << answer.status;
    // A second splash scene in the same process asks no more.
    LoadSplash();
    Step(30);
    EXPECT_EQ(GeolocationRequests(), 1) << answer.status;
  }
}

TEST_F(SplashFlowTest, AToastPostedDuringTheSplashWaitsForTheCoverAndTheLoginDialogFadesAway) {
  ASSERT_TRUE(engine::files::WriteAllBytes(DataFile("analyticsConsent"), {1}));  // not asked
  LoadSplash();
  Step();
  GlobalToastPoster::Post("Welcome to the tours", 0);
  auto toast = engine::FindObject("FlatToast", true)->GetComponent<FlatToast>();
  ASSERT_TRUE(toast);
  EXPECT_FALSE(toast->isDisplayingToast());
  ASSERT_TRUE(StepUntil([&] { return toast->isDisplayingToast(); }, 900));
  EXPECT_LE(CoverAlpha(), 0.0f);  // shown once the cover has gone
  EXPECT_EQ(toast->text()->text, "Welcome to the tours");

  ASSERT_TRUE(StepUntil([] { return Active("LoginDialog"); }, 900));
  // The pointer is kept so that the same dialog can be read while it closes.
  auto dialog = engine::FindObject("LoginDialog");
  Step(30);
  EXPECT_FLOAT_EQ(dialog->GetComponent<engine::ui::CanvasGroup>()->alpha, 1.0f);
  ASSERT_TRUE(Click("SkipButton"));
  // Five frames are about 83 ms, enough for the fade to start but not to finish.
  Step(5);
  EXPECT_TRUE(dialog->activeSelf());  // the closing fade runs
  EXPECT_LT(dialog->GetComponent<engine::ui::CanvasGroup>()->alpha, 1.0f);
  ASSERT_TRUE(StepUntil([] { return engine::SceneManager::activeBuildIndex() == 1; }, 300));
}

}  // namespace
