// The branding pass against the local portal: the stored profile, the profile's and the
// link's files, the sprites and their events, and passes started over a running one.
#include <gtest/gtest.h>

#include <filesystem>

#include "records/LoginPlugin/UserInfo.h"
#include "accounts/links/DeepLink.h"
#include "viewer/branding/BrandingImages.h"
#include "viewer/branding/CustomContentManager.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/sync/AWSDownloader.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/WebRequestWait.h"
#include "engine/ui/Sprite.h"
#include "foundation/Directories.h"
#include "portal/PortalServer.h"
#include "support/LogCapture.h"
#include "support/RenderedEngine.h"
#include "support/TempDir.h"

using namespace Varnok;
using CCM = Varnok::CustomContentManager;
using Downloader = Varnok::GlobalCustomContentDownloader;
using engine::json::Json;
namespace fs = std::filesystem;

// Each test works on its own temporary directory and a local portal that logs requests, so both
// the files stored and the fetches made can be checked. The handlers added in SetUp capture the
// fixture, so no event may be raised once it is gone.
class BrandingDownloadTest : public testsupport::RenderedEngineTest {
 protected:
  testsupport::TempDir temp;
  tools::portal::PortalServer portal{std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour"};
  int logoEvents = 0, splashEvents = 0, watermarkEvents = 0;
  std::string profileDir;

  void SetUp() override {
    RenderedEngineTest::SetUp();
    // The data path has to be set before the preferences and directories are reloaded, so that
    // both are derived from the temporary directory.
    engine::platform::SetPersistentDataPath(temp.path());
    engine::PlayerPrefs::Reload();
    Directories::Reinitialize();
    CCM::Reset();
    Downloader::Reset();
    AWSDownloader::Reset();
    DeepLink::Reset();
    UserInfo::Reset();
    engine::http::InstallFramePolling(std::chrono::milliseconds(16));
    ASSERT_TRUE(portal.Start());
    Downloader::E_OnLogoUpdated += [this] { ++logoEvents; };
    Downloader::E_OnSplashUpdated += [this] { ++splashEvents; };
    Downloader::E_OnWatermarkUpdated += [this] { ++watermarkEvents; };
    profileDir = Directories::USER_PROFILES() + "demo-profile/";
  }
  void TearDown() override {
    // Let transfers on their way end before the portal goes.
    StepUntil([] { return Downloader::_transfers.empty(); });
    portal.Stop();
    CCM::Reset();
    Downloader::Reset();
    DeepLink::Reset();
    UserInfo::Reset();
    engine::PlayerPrefs::Reload();
    RenderedEngineTest::TearDown();
  }

  // Checks the condition before each step and once more at the end, so success on the very last
  // step counts and an already true condition costs no step.
  template <class F>
  static bool StepUntil(F done, int limit = 1200) {
    for (int i = 0; i < limit && !done(); ++i) Step();
    return done();
  }

  // The profile and each element carry their own timestamp. A new profile stamp with unchanged
  // element stamps makes a new pass without making the files stale.
  Json Profile(const std::string& timestamp = "p1") const {
    return Json{{"Id", "demo-profile"},
                {"ContentUrl", portal.BrandingUrl()},
                {"Timestamp", timestamp},
                {"Logo", {{"Id", "logo.png"}, {"Timestamp", "1"}}},
                {"SplashScreenPortrait", {{"Id", "splash.png"}, {"Timestamp", "1"}}},
                {"Watermark", {{"Id", "watermark.png"}, {"Timestamp", "1"}}},
                {"Warp", {{"Id", "warp.png"}, {"Mime", "image/png"}, {"Timestamp", "1"}}}};
  }
  Json Link(bool withLogo, const std::string& timestamp = "l1") const {
    Json link{{"tourId", "city-walk"}, {"ContentUrl", portal.BrandingUrl()}, {"Timestamp", timestamp}};
    if (withLogo) link["Logo"] = {{"Id", "logo.png"}, {"Timestamp", "1"}};
    return link;
  }
  // Needed before a pass: without a user the downloader wipes the branding instead of fetching, as
  // a test below checks.
  static void SignIn(const Json& profile) {
    auto user = std::make_shared<UserInfo>();
    user->ProfileInfo = profile;
    UserInfo::Set(user);
  }
  void Run(const Json& profile, const Json& link) {
    Downloader::DownloadCustomContent(profile, link);
    // A failed ASSERT returns from this helper alone; the calling test goes on to its own
    // expectations.
    ASSERT_TRUE(StepUntil([] { return !Downloader::IsDownloading; }));
  }
  int Fetches(const std::string& path) const {
    int n = 0;
    // Counts exact paths over the portal's whole log, so a total covers all passes of a test.
    for (const auto& r : portal.Requests()) n += r.method == "GET" && r.path == path;
    return n;
  }
  // Widths identify the sample pictures: 64 is the profile's logo and 80 the link's. A missing
  // sprite or texture gives 0, so comparisons need no null check.
  static int Width(const std::shared_ptr<engine::ui::Sprite>& sprite) {
    return sprite && sprite->texture() ? sprite->texture()->Width() : 0;
  }
};

TEST_F(BrandingDownloadTest, APassStoresTheProfileFetchesItsAndTheLinksFilesAndTheLinkLogoIsShown) {
  auto logoObject = engine::Object::Create("Logo");
  auto image = logoObject->AddComponent<engine::ui::SpriteImage>();
  logoObject->AddComponent<CustomizableLogo>();
  Step();
  const Json profile = Profile();
  SignIn(profile);
  DeepLink::IsSet = true;

  Run(profile, Link(true));

  auto stored = engine::files::ReadAllText(profileDir + "profileInfo.json");
  ASSERT_TRUE(stored);
  EXPECT_EQ(engine::json::FromText<RemoteCustomSettings>(*stored).Timestamp, "p1");
  for (const char* file : {"logo.png", "splash.png", "watermark.png", "warp.png"})
    EXPECT_TRUE(fs::exists(profileDir + file)) << file;
  // The link's logo is stored under its tour and the profile's under the profile, so the equal
  // file names do not overwrite each other.
  EXPECT_TRUE(fs::exists(Directories::USER_GALLERIES() + "city-walk/logo.png"));
  EXPECT_EQ(Width(CCM::Logo), 80) << "the link's logo wins";
  EXPECT_EQ(Width(CCM::SplashScreenPortrait), 36);
  EXPECT_EQ(Width(CCM::Watermark), 144);
  EXPECT_EQ(Width(CCM::GlobalSettings->Warp), 32);
  // Two logo files arrived, yet the logo is announced once.
  EXPECT_EQ(logoEvents, 1);
  EXPECT_EQ(splashEvents, 1);
  EXPECT_EQ(watermarkEvents, 1);
  EXPECT_EQ(image->overrideSprite, CCM::Logo) << "the logo on screen";
  EXPECT_EQ(CCM::DlinkSplashInfo.tourId, "city-walk");

  // The next link branding of the tour has no logo: the profile's comes back, and the link's
  // picture leaves the GPU with the last sprite showing it.
  const auto linkLogo = CCM::Logo->texture();
  Run(profile, Link(false, "l2"));
  EXPECT_EQ(Width(CCM::Logo), 64);
  EXPECT_EQ(logoEvents, 2);
  EXPECT_EQ(image->overrideSprite, CCM::Logo);
  Step();
  EXPECT_FALSE(linkLogo->IsAlive()) << "the replaced logo's texture was never released";
  EXPECT_EQ(Fetches("/branding/demo-profile/logo.png"), 1) << "an unchanged file is not fetched again";
}

TEST_F(BrandingDownloadTest, AStartOverARunningPassKeepsItWhenNothingChangedAndNeverFetchesAPathTwice) {
  // The logo trickles in, so the pass is still on it when the next starts come.
  tools::portal::Fault slow;
  slow.slowBytesPerSecond = 400;
  portal.SetFault("/branding/demo-profile/logo.png", slow);
  const Json profile = Profile();
  SignIn(profile);
  Downloader::DownloadCustomContent(profile, Json(nullptr));
  // Waits until the portal has seen the request, so the following starts really meet a transfer in
  // progress.
  ASSERT_TRUE(StepUntil([&] { return Fetches("/branding/demo-profile/logo.png") == 1; }));
  const auto running = Downloader::_downloadCoroutine;

  Downloader::DownloadCustomContent(profile, Json(nullptr));
  // The coroutine handle tells a continued pass from a restarted one.
  EXPECT_EQ(Downloader::_downloadCoroutine, running) << "nothing changed: the running pass goes on";

  Json changed = Profile("p2");
  // Only the watermark's stamp changes. The logo keeps stamp 1, so the new pass has no reason to
  // ask for it again and must pick up the transfer already running.
  changed["Watermark"]["Timestamp"] = "2";
  Downloader::DownloadCustomContent(changed, Json(nullptr));
  EXPECT_NE(Downloader::_downloadCoroutine, running) << "a changed profile starts a new pass";
  // The limit is raised to 3000 steps because the slowed logo has to finish first.
  ASSERT_TRUE(StepUntil([] { return !Downloader::IsDownloading; }, 3000));

  EXPECT_EQ(Fetches("/branding/demo-profile/logo.png"), 1) << "the new pass waited for the transfer on its way";
  EXPECT_EQ(Fetches("/branding/demo-profile/watermark.png"), 1);
  EXPECT_EQ(Width(CCM::Logo), 64) << "the element the first pass had not finished is still applied";
  EXPECT_EQ(Width(CCM::Watermark), 144);
}

TEST_F(BrandingDownloadTest, IdsThatNameNoFileAreRefusedAndNoProfileOrUserWipesAtOnce) {
  Json profile = Profile();
  // Joined to the profile directory, this id would land one level up, which is the path checked
  // for absence below. The watermark id hides its separator as a backslash, and the tour id below
  // is itself a step to the parent.
  profile["Logo"]["Id"] = "../logo.png";
  profile["Watermark"]["Id"] = "sub\\watermark.png";
  SignIn(profile);
  DeepLink::IsSet = true;
  Json link = Link(true);
  link["tourId"] = "..";
  testsupport::LogCapture log;

  Run(profile, link);

  EXPECT_FALSE(CCM::Logo);
  EXPECT_FALSE(CCM::Watermark);
  EXPECT_EQ(Width(CCM::SplashScreenPortrait), 36) << "the other elements still arrive";
  EXPECT_TRUE(log.Contains("refused"));
  // Refusal has to come before the network: not even a request for these names may reach the
  // portal.
  for (const auto& r : portal.Requests()) {
    EXPECT_EQ(r.path.find("logo"), std::string::npos) << r.path;
    EXPECT_EQ(r.path.find("watermark"), std::string::npos) << r.path;
  }
  EXPECT_FALSE(fs::exists(Directories::USER_PROFILES() + "logo.png"));

  const int before = logoEvents;
  // No stepping follows this call, so the wipe and its logo event must happen inside it, without a
  // pass being started.
  Downloader::DownloadCustomContent(Json(nullptr), Json(nullptr));
  EXPECT_FALSE(Downloader::IsDownloading);
  EXPECT_FALSE(CCM::SplashScreenPortrait);
  EXPECT_EQ(logoEvents, before + 1);

  UserInfo::Reset();
  // The profile is valid this time; the missing user alone triggers the same immediate wipe.
  Downloader::DownloadCustomContent(Profile(), Json(nullptr));
  EXPECT_FALSE(Downloader::IsDownloading);
  EXPECT_EQ(logoEvents, before + 2);
}

TEST_F(BrandingDownloadTest, ALandingPanoThatCannotBeCreatedEndsThePass) {
  Json profile = Profile();
  profile["LandingPano"] = {{"Id", "landing.jpg"}, {"Timestamp", "1"}};
  SignIn(profile);
  // The portal has no such file; what lies on the device is no picture.
  engine::files::CreateDirectories(profileDir);
  // The file exists locally but cannot be decoded, so the pass meets a picture that never becomes
  // usable. It must still finish, which Run checks by waiting for IsDownloading to clear, and the
  // logo must still arrive.
  ASSERT_TRUE(engine::files::WriteAllText(profileDir + "landing.jpg", "not a picture"));

  Run(profile, Json(nullptr));

  EXPECT_FALSE(CCM::LandingPano);
  EXPECT_EQ(Width(CCM::Logo), 64);
}
