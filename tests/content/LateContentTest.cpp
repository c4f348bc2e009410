// Tour links opened while the viewer runs, against the local portal: replacing and stacking
// the content, the link stack, and what a failed link leaves behind.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "SyncFixture.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "analytics/KafkaEvents.h"
#include "engine/BackgroundDownloads.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "startup/GlobalInitializer.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/libraries/MainLibrary.h"

using namespace Varnok;
using Varnok::Pano::ContentManagerLink;
using Loader = Varnok::RemoteContentLoaderV2;
namespace fs = std::filesystem;

// Runs the portal, the loader and the viewer's library in one process. A test opens a link, then
// compares three places that must agree: the loader's queries, its cached galleries and the files
// below the cache folder.
class LateContentTest : public SyncTest {
 public:
  std::unique_ptr<tools::portal::PortalServer> portal;
  std::string cache;
  std::shared_ptr<Varnok::Pano::MainLibrary> library = std::make_shared<Varnok::Pano::MainLibrary>();
  std::shared_ptr<LoginFailedDialog> dialog;

  void SetUp() override {
    SyncTest::SetUp();
    portal = std::make_unique<tools::portal::PortalServer>(SourceTour());
    ASSERT_TRUE(portal->Start());
    PointGatewayAt(portal->BaseUrl());
    // This is a copy of the path for the user of this moment. It does not follow a later change of
    // user, so a test that switches users must read it again.
    cache = Directories::USER_GALLERIES();
    Loader::MinSyncLoopInterval = 1;
    ContentManagerLink::Library = [this] { return library.get(); };
    // Puts each gallery the loader announces into the same library that the link above hands out.
    Loader::E_OnSingleContentLoaded += [this](std::shared_ptr<Varnok::Pano::ViewableContent> c) { library->Add(c); };
    // The shared failure dialog, as the viewer scene has it.
    dialog = engine::Object::Create("Failed")->AddComponent<LoginFailedDialog>();
    dialog->titleText = engine::Object::Create("Title")->AddComponent<engine::ui::Text>();
    dialog->messageText = engine::Object::Create("Message")->AddComponent<engine::ui::Text>();
    dialog->continueButton = engine::Object::Create("Continue")->AddComponent<engine::ui::Button>();
    engine::Object::Create("ErrorCanvas")->AddComponent<ErrorCanvasController>()->LoginFailedDialog = dialog;
  }

  // The sync loops are ended and waited for while the portal still answers; stopping the portal
  // first would leave them asking a server that is gone.
  void TearDown() override {
    auto abort = Loader::AbortSyncAwaitable(nullptr, false);
    Finish(abort);
    portal->Stop();
    engine::net::BackgroundDownloads::Shutdown();
    SyncTest::TearDown();
  }

  // Without the flag the loader treats the link as a replacing one, so the short form stands for a
  // link that does not stack.
  std::string Link(const std::string& galleryId, bool stackable = false) {
    return portal->BaseUrl() + "/share?galleryId=" + galleryId + (stackable ? "&magicLinkStackable=true" : "");
  }

  // Returns when the link itself has been handled. The tour's files and its cached gallery may
  // arrive later, so tests wait for them with StepUntil. A failed assertion in here leaves only
  // this helper, not the calling test.
  void Open(const std::string& url) {
    auto task = Loader::DownloadLateContent(url);
    ASSERT_TRUE(Finish(task, 3000));
    task.Result();
  }

  // Keeps the order of the stack, newest link last. A null query reads "default" and a query
  // without an id reads "?", so neither can pass for a tour.
  std::vector<std::string> QueryIds() {
    std::vector<std::string> ids;
    for (const auto& q : Loader::RefreshQueries) ids.push_back(q ? q->Id().value_or("?") : "default");
    return ids;
  }
  std::vector<std::string> CachedIds() {
    std::vector<std::string> ids;
    for (const auto& [id, g] : Loader::CachedGalleries) ids.push_back(id);
    return ids;
  }
  int PathsRequested(const std::string& path) {
    int n = 0;
    for (const auto& r : portal->Requests()) n += r.path == path;
    return n;
  }
  // A "Sync error" record whose message begins with `start`.
  static bool ErrorRecordSent(const std::string& start) {
    // The search may match at position 0 only, which makes it a starts-with test. The whole queue
    // is looked through, so a matching record from an earlier step counts too.
    const std::string prefix = "errorType: Sync error, errorMsg: " + start;
    for (const auto& record : KafkaAPI::Queued())
      if (auto* e = dynamic_cast<const KafkaEvents::ErrorReport*>(record.get());
          e && e->additional_info && e->additional_info->value.value_or("").rfind(prefix, 0) == 0)
        return true;
    return false;
  }

  // The device after a first sync of the whole tour.
  void SyncWholeTour() {
    Loader::LoadCachedData();
    Loader::StartSync();
    // Files on disk are not enough: all three galleries must be cached and no download running, or
    // leftovers of this sync would mix with the link a test opens next.
    ASSERT_TRUE(StepUntil([&] {
      return fs::exists(cache + "city-walk/city.jpg") && fs::exists(cache + "outdoors/sunset.jpg") &&
             Loader::CachedGalleries.size() == 3 && !Loader::IsDownloadingContent;
    }));
  }

  // A user who came from a link and did not sign in; the cache follows that user.
  void LinkUser() {
    auto user = std::make_shared<UserInfo>();
    user->Name = "visitor";
    user->Source = UserInfo::UserInfoSource::Deeplink;
    UserInfo::Set(user);
    // The folder depends on the current user, so it is read again after the switch.
    cache = Directories::USER_GALLERIES();
  }
};

TEST_F(LateContentTest, AFirstLinkSignsOutThenReplacesTheContentAndKeepsItsDocument) {
  SyncWholeTour();
  // Drops the requests of the first sync, so that the list read below starts close to the link's
  // own work.
  portal->ClearRequests();

  Open(Link("city-walk"));

  // (A document poll of the sync that ran before may still land ahead of the link's work.)
  const auto requests = portal->Requests();
  const auto logout = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/logout"; });
  ASSERT_NE(logout, requests.end()) << "the link signs out";
  // Must hold before the next line reads the request after the sign-out.
  ASSERT_NE(logout + 1, requests.end());
  EXPECT_EQ((logout + 1)->path, "/galleries") << "sign-out comes first, then the tour";
  for (auto it = requests.begin(); it != logout; ++it) EXPECT_EQ(it->path, "/galleries") << "only a poll before the sign-out";
  EXPECT_EQ(QueryIds(), std::vector<std::string>{"city-walk"});
  EXPECT_EQ(CachedIds(), std::vector<std::string>{}) << "the content is replaced";
  EXPECT_TRUE(DeepLink::IsSet);
  // A missing file would read as empty text and pass this check, so the next line makes sure that
  // the document is there.
  EXPECT_EQ(engine::files::ReadAllText(cache + "city-walk.json").value_or("").find("\"outdoors\""), std::string::npos);
  EXPECT_TRUE(fs::exists(cache + "city-walk.json"));
  EXPECT_TRUE(Loader::SyncEnabled) << "the loops run again";
  // Only the bit for the link's document is tested; other bits may be set because the loops are
  // running again.
  EXPECT_EQ(Loader::LoadingStatus & static_cast<int32_t>(RemoteContentLoadingStatus::LateContentJson), 0);
  ASSERT_TRUE(StepUntil([] { return Loader::CachedGalleries.count("city-walk") > 0; }));
  EXPECT_EQ(CachedIds(), std::vector<std::string>{"city-walk"}) << "the link's tour arrives";

  // The link's resolved copy follows the portal with every pass.
  auto doc = nlohmann::json::parse(*engine::files::ReadAllText(SourceTour() + "/galleries.json"));
  // The change is made in memory and handed to the running portal, so the sample tour on disk
  // stays as it is.
  doc["Galleries"][0]["Name"] = "City walk, renamed";
  portal->SetGalleriesDocument(doc.dump());
  ASSERT_TRUE(StepUntil([] {
    return engine::files::ReadAllText(DeepLink::TempJsonPath()).value_or("").find("renamed") != std::string::npos;
  }));
}

// A stackable link goes to the end of the stack, and opening it again moves it there: city-walk,
// outdoors, then city-walk once more leaves outdoors, city-walk. A link without the flag clears
// the stack down to itself and deletes what the other tours had on disk.
TEST_F(LateContentTest, StackableLinksStackOnceEachAndANonStackableOneRemovesTheOtherTours) {
  LinkUser();
  Open(Link("city-walk", true));
  ASSERT_TRUE(StepUntil([&] { return fs::exists(cache + "city-walk/city.jpg") && !Loader::IsDownloadingContent; }));

  Open(Link("outdoors", true));
  EXPECT_EQ(QueryIds(), (std::vector<std::string>{"city-walk", "outdoors"}));
  // The second tour is not cached yet when the link has been handled; the wait below sees it
  // arrive.
  EXPECT_EQ(CachedIds(), std::vector<std::string>{"city-walk"}) << "nothing is wiped";
  EXPECT_EQ(PathsRequested("/logout"), 1) << "only the first link signs out";
  ASSERT_TRUE(StepUntil([&] { return Loader::CachedGalleries.size() == 2 && !Loader::IsDownloadingContent; }));

  Open(Link("city-walk", true));
  EXPECT_EQ(QueryIds(), (std::vector<std::string>{"outdoors", "city-walk"})) << "the same link appears once";
  ASSERT_TRUE(StepUntil([&] { return fs::exists(cache + "outdoors/sunset.jpg") && !Loader::IsDownloadingContent; }));
  // Proves that the document exists now, since the check that it is gone would otherwise pass
  // without any deletion.
  ASSERT_TRUE(fs::exists(cache + "outdoors.json"));

  Open(Link("city-walk"));
  EXPECT_EQ(QueryIds(), std::vector<std::string>{"city-walk"});
  ASSERT_TRUE(StepUntil([] { return Loader::CachedGalleries.count("city-walk") > 0; }));
  EXPECT_EQ(CachedIds(), std::vector<std::string>{"city-walk"});
  EXPECT_FALSE(fs::exists(cache + "outdoors")) << "the folder of a tour the link does not list";
  EXPECT_FALSE(fs::exists(cache + "outdoors.json"));
  EXPECT_TRUE(fs::exists(cache + "city-walk.json"));
  // A tour that stays listed keeps its downloaded files when the others are removed.
  EXPECT_TRUE(fs::exists(cache + "city-walk/city.jpg"));
}

// An answer that the tour does not exist is final: its query, folder and document go and the user
// is told, while the other links stay and the loops continue.
TEST_F(LateContentTest, ATourThePortalDoesNotKnowIsReportedDroppedAndDeletedWhileSyncResumes) {
  LinkUser();
  Open(Link("city-walk", true));
  // A stale copy of the unknown tour on the device.
  fs::create_directories(cache + "gone");
  engine::files::WriteAllText(cache + "gone.json", "{}");

  Open(Link("gone", true));

  EXPECT_EQ(QueryIds(), std::vector<std::string>{"city-walk"});
  EXPECT_TRUE(dialog->IsOpened());
  EXPECT_EQ(dialog->messageText->text, "Requested tour is not available");
  // The text ends at "due to", so the check does not depend on how the cause is worded.
  EXPECT_TRUE(ErrorRecordSent("Failed to download content for gallery: " + Link("gone", true) + " due to "));
  EXPECT_FALSE(fs::exists(cache + "gone"));
  EXPECT_FALSE(fs::exists(cache + "gone.json"));
  EXPECT_TRUE(Loader::SyncEnabled);

  // Later the portal stops having the linked tour too: a pass says so and drops it.
  dialog->Close();
  // The dialog needs some steps to close. Without this wait the next one could be met by the
  // dialog that is still open, and the later pass would prove nothing.
  ASSERT_TRUE(StepUntil([&] { return !dialog->IsOpened(); }));
  // From here each request for the document gets a 404, so it is a pass of the running loops, not
  // an opened link, that finds the tour missing.
  portal->SetFault("/galleries", tools::portal::Fault{.status = 404});
  ASSERT_TRUE(StepUntil([&] { return dialog->IsOpened(); }));
  EXPECT_EQ(dialog->messageText->text, "Requested tour is not available");
  ASSERT_TRUE(StepUntil([&] { return !fs::exists(cache + "city-walk"); }));
  EXPECT_TRUE(QueryIds().empty());
}

// The counterpart of the unknown tour: a 503 or a refused connection says nothing about whether
// the tour exists, so the files on the device must survive.
TEST_F(LateContentTest, WithoutAConnectionOrWithAServerErrorNoTourFolderIsDeleted) {
  Open(Link("city-walk"));
  ASSERT_TRUE(StepUntil([&] { return fs::exists(cache + "city-walk/city.jpg") && !Loader::IsDownloadingContent; }));
  const auto link = Link("city-walk");

  tools::portal::Fault serverError;
  serverError.status = 503;
  portal->SetFault("/galleries", serverError);
  Open(link);
  EXPECT_TRUE(fs::exists(cache + "city-walk/city.jpg"));
  EXPECT_EQ(QueryIds(), std::vector<std::string>{"city-walk"}) << "a server error keeps the query";

  // The link still carries the portal's address; only the gateway now leads to a port where nobody
  // listens.
  PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
  Open(link);
  EXPECT_TRUE(fs::exists(cache + "city-walk/city.jpg"));
  EXPECT_TRUE(fs::exists(cache + "city-walk.json"));
  EXPECT_EQ(dialog->messageText->text, "Requested tour is not available");
  EXPECT_TRUE(ErrorRecordSent("Failed to download content for gallery: " + link));
}

// The link opened here does not stack, so success would have replaced the query and deleted
// city-walk. Failing while storing the document must undo or hold back all of that.
TEST_F(LateContentTest, AMergeThatFailsOnTheWayLeavesTheQueriesAndTheCacheAsTheyWere) {
  LinkUser();
  Open(Link("city-walk", true));
  ASSERT_TRUE(StepUntil([&] { return fs::exists(cache + "city-walk/city.jpg") && !Loader::IsDownloadingContent; }));
  // The new link's document cannot be stored: a folder stands in its place.
  fs::create_directories(cache + "outdoors.json");
  // This local name hides the fixture's temporary folder of the same name for the rest of the
  // test.
  const auto temp = engine::files::ReadAllText(DeepLink::TempJsonPath());
  // Two missing files would compare equal below, so the resolved copy must exist before the link
  // is opened.
  ASSERT_TRUE(temp);

  Open(Link("outdoors"));

  EXPECT_EQ(DeepLink::AbsoluteUrl(), Link("city-walk", true)) << "the earlier link stays the current one";
  // The link is kept both in memory and in the stored preferences; a mismatch would bring back the
  // wrong tour at the next start.
  EXPECT_EQ(engine::PlayerPrefs::GetString(DeepLink::PREFS_KEY), Link("city-walk", true));
  EXPECT_EQ(DeepLink::GetStackedQueries().size(), 1u);
  EXPECT_EQ(engine::files::ReadAllText(DeepLink::TempJsonPath()), temp);

  EXPECT_EQ(QueryIds(), std::vector<std::string>{"city-walk"});
  EXPECT_EQ(CachedIds(), std::vector<std::string>{"city-walk"});
  EXPECT_TRUE(fs::exists(cache + "city-walk/city.jpg")) << "nothing was deleted";
  EXPECT_TRUE(fs::exists(cache + "city-walk.json"));
  EXPECT_TRUE(ErrorRecordSent("Failed to download content for deeplink: "));
  EXPECT_TRUE(Loader::SyncEnabled);
}

// Covers a merge that fails with somebody signed in: the user object, the stored keys, the session
// cookie and the cache folder must all be what they were.
TEST_F(LateContentTest, AFailedMergeLeavesTheSignedInUserTheirKeysAndTheirCacheAsTheyWere) {
  // The tour's document names its owner.
  const std::string tour = temp / "tour";
  // The document is edited below, so the test works on a copy of the sample tour.
  fs::copy(SourceTour(), tour, fs::copy_options::recursive);
  auto document = nlohmann::json::parse(*engine::files::ReadAllText(tour + "/galleries.json"));
  document["UserInfo"] = {{"Name", "owner"}, {"Email", "owner@example.com"}};
  ASSERT_TRUE(engine::files::WriteAllText(tour + "/galleries.json", document.dump()));
  portal->Stop();
  portal = std::make_unique<tools::portal::PortalServer>(tour);
  ASSERT_TRUE(portal->Start());
  // The new server has its own address, so the gateway must be pointed again before a link is
  // opened.
  PointGatewayAt(portal->BaseUrl());

  // The app's hook: an adopted link makes its owner the current user.
  DeepLink::E_Set += &GlobalInitializer::OnDeepLinkSet;
  Open(Link("city-walk", true));
  ASSERT_TRUE(UserInfo::HasInstance());
  ASSERT_EQ(UserInfo::Instance()->Source, UserInfo::UserInfoSource::Deeplink);
  // Read while the link's owner is still the current user; after the sign-in below the same call
  // gives another folder.
  const std::string linkCache = Directories::USER_GALLERIES();
  // The loops would make a signed-in user follow the link's document.
  auto stop = Loader::AbortSyncAwaitable(nullptr, false);
  ASSERT_TRUE(Finish(stop));

  // Someone signs in on top of the link; they have a cache of their own.
  auto ana = std::make_shared<UserInfo>();
  ana->Name = "ana";
  ana->Source = UserInfo::UserInfoSource::Login;
  UserInfo::Set(ana);
  engine::PlayerPrefs::SetString(UserAuthenticator::USERNAME_PREFS_KEY, "ana");
  engine::PlayerPrefs::SetString(UserAuthenticator::AUTH_PROVIDER_KEY, "Portal");
  UserAuthenticator::SetSessionIdCookie("sid=s3cret; Path=/; HttpOnly");
  cache = Directories::USER_GALLERIES();
  // If both users shared a folder, the checks on the signed-in user's files could not tell the two
  // caches apart.
  ASSERT_NE(cache, linkCache);
  ASSERT_TRUE(engine::files::CreateDirectories(cache + "city-walk"));
  // The text differs from the portal's picture, so an overwritten file would show.
  ASSERT_TRUE(engine::files::WriteAllText(cache + "city-walk/city.jpg", "ana's copy"));
  const auto storedUser = engine::PlayerPrefs::GetString(UserInfo::PREFS_KEY);
  const auto cachedBefore = CachedIds();

  // The next link's document cannot be stored in its owner's folder.
  fs::create_directories(linkCache + "outdoors.json");
  Open(Link("outdoors"));

  EXPECT_TRUE(ErrorRecordSent("Failed to download content for deeplink: "));
  // Compares pointers: the very same user object must be current, not an equal copy.
  EXPECT_EQ(UserInfo::Instance(), ana);
  EXPECT_EQ(engine::PlayerPrefs::GetString(UserInfo::PREFS_KEY), storedUser);
  EXPECT_EQ(engine::PlayerPrefs::GetString(UserAuthenticator::USERNAME_PREFS_KEY), "ana");
  EXPECT_EQ(engine::PlayerPrefs::GetString(UserAuthenticator::AUTH_PROVIDER_KEY), "Portal");
  EXPECT_EQ(UserAuthenticator::GetSessionIdCookie(), "sid=s3cret; Path=/; HttpOnly");
  EXPECT_EQ(Directories::USER_GALLERIES(), cache);
  EXPECT_EQ(CachedIds(), cachedBefore);
  EXPECT_EQ(engine::files::ReadAllText(cache + "city-walk/city.jpg"), "ana's copy");
  EXPECT_FALSE(fs::exists(cache + "outdoors.json"));
  EXPECT_EQ(DeepLink::AbsoluteUrl(), Link("city-walk", true));
}
