// The sync loop and the download loops against the local portal, from an empty device or a
// prepared cache: what arrives, in which order, what is replaced and what is removed.
#include <algorithm>
#include <filesystem>

#include "SyncFixture.h"
#include "content/sync/GalleryJsonParserThread.h"
#include "engine/BackgroundDownloads.h"
#include "support/LogCapture.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Project.h"
#include "viewer/libraries/MainLibrary.h"

using namespace Varnok;
using Varnok::Pano::ContentManagerLink;
using Varnok::Pano::DownloadStatus;
using Loader = Varnok::RemoteContentLoaderV2;
using tools::portal::Fault;

namespace {

// Continues behind the inserted text, so a replacement that contains the searched text is not
// replaced again: "a" to "aa" turns "aa" into "aaaa" and stops. The searched text must not be
// empty, as an empty one matches at every position.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// Runs the loader against a private copy of the tour, so tests may change files and the served
// document. Content the loader hands over lands in library through the hooks set in SetUp, and
// tests read the outcome from there, from the cache folder and from the portal's request record.
class SyncLoopTest : public SyncTest {
 public:
  testsupport::TempDir tourDir;
  std::string tour = tourDir / "tour";
  std::unique_ptr<tools::portal::PortalServer> portal;
  std::string cache;
  std::shared_ptr<Varnok::Pano::MainLibrary> library = std::make_shared<Varnok::Pano::MainLibrary>();
  // Status of each gallery when the library first got it.
  std::map<std::string, DownloadStatus> firstStatus;

  // The base reset comes first because it clears the loader and link state that is filled in
  // below. The tour is copied before the server is created on it, and the cache path is read after
  // the directories have been set up for this test.
  void SetUp() override {
    SyncTest::SetUp();
    std::filesystem::copy(SourceTour(), tour, std::filesystem::copy_options::recursive);
    portal = std::make_unique<tools::portal::PortalServer>(tour);
    ASSERT_TRUE(portal->Start());
    PointGatewayAt(portal->BaseUrl());
    cache = Directories::USER_GALLERIES();
    Loader::MinSyncLoopInterval = 1;
    Loader::RetryBackoffMs = 50;
    ContentManagerLink::Library = [this] { return library.get(); };
    Loader::E_OnSingleContentLoaded += [this](std::shared_ptr<Varnok::Pano::ViewableContent> content) {
      firstStatus.emplace(content->Id(), content->DownloadStatus);
      library->Add(content);
    };
    ContentManagerLink::RemoveContent = [this](const std::string& id, bool) {
      if (auto g = Gallery(id)) library->Remove(std::shared_ptr<Varnok::Pano::ViewableContent>(g));
    };
  }

  // The loops end first, while the portal, library and hooks they use still exist; the hooks
  // capture this fixture. Only then do the server, the background downloads and the engine go.
  void TearDown() override {
    Stop();
    portal->Stop();
    engine::net::BackgroundDownloads::Shutdown();
    SyncTest::TearDown();
  }

  void Stop() {
    auto abort = Loader::AbortSyncAwaitable(nullptr, false);
    Finish(abort);
  }

  // Null when the library does not hold the id, which callers use as the test for a removed
  // gallery.
  std::shared_ptr<Varnok::Pano::Gallery> Gallery(const std::string& id) {
    std::shared_ptr<Varnok::Pano::Gallery> g;
    library->Galleries().TryGetGallery(id, g);
    return g;
  }
  bool Downloaded(const std::string& id) {
    auto g = Gallery(id);
    return g && g->DownloadStatus == DownloadStatus::Downloaded;
  }

  // The cache as the first sync of the tour leaves it.
  void SyncTourOnce() {
    Loader::LoadCachedData();
    Loader::StartSync();
    ASSERT_TRUE(StepUntilWithin([&] { return Downloaded("city-walk") && Downloaded("outdoors") && Downloaded("showcase"); }));
  }

  // Steps until the pass running now and one more have ended.
  void WaitPasses(int passes = 1) {
    // A pass counts once its query id is seen to come and go. If one is already running, the first
    // round covers only its remainder, so a test that has just changed the document waits for two
    // to get one that began afterwards.
    for (int i = 0; i < passes; ++i) {
      ASSERT_TRUE(StepUntilWithin([] { return Loader::RecentSyncQueryId != "None"; }));
      ASSERT_TRUE(StepUntilWithin([] { return Loader::RecentSyncQueryId == "None"; }));
    }
  }

  std::string Document() { return *engine::files::ReadAllText(tour + "/galleries.json"); }

  std::vector<std::string> ContentRequests(const std::string& method = "GET") {
    std::vector<std::string> out;
    // "/content/" is nine characters long, so /content/outdoors/sunset.jpg becomes
    // outdoors/sunset.jpg, the same relative form as in the cache.
    for (const auto& r : portal->Requests())
      if (r.method == method && r.path.rfind("/content/", 0) == 0) out.push_back(r.path.substr(9));
    return out;
  }
};

TEST_F(SyncLoopTest, AnEmptyDeviceGetsTheTourThumbnailsFirstThenEveryFile) {
  SyncTourOnce();

  EXPECT_TRUE(engine::files::FileExists(cache + "galleries.json"));
  EXPECT_TRUE(Loader::InitDone);
  for (const char* id : {"city-walk", "outdoors"}) {
    ASSERT_TRUE(firstStatus.count(id)) << id;
    EXPECT_NE(firstStatus[id], DownloadStatus::Downloaded) << id << ": handed over before its files";
    EXPECT_TRUE(Loader::CachedGalleries.count(id)) << id;
  }
  const auto files = ContentRequests();
  // Position in the request order; a file that was not requested gets the list's size, so a
  // missing thumbnail fails the comparison.
  auto at = [&](const std::string& f) { return std::find(files.begin(), files.end(), f) - files.begin(); };
  for (const char* thumb : {"city-walk/thumb.jpg", "outdoors/thumb.jpg"})
    for (const char* pano : {"city-walk/city.jpg", "city-walk/interior.jpg", "outdoors/sunset.jpg", "outdoors/courtyard.jpg"})
      EXPECT_LT(at(thumb), at(pano)) << thumb << " before " << pano;
  EXPECT_EQ(engine::files::ReadAllBytes(cache + "outdoors/sunset.jpg"),
            engine::files::ReadAllBytes(tour + "/content/outdoors/sunset.jpg"));
  // LoadingStatus holds bit flags, so only the thumbnail bit is tested and other work may still be
  // marked.
  EXPECT_EQ(Loader::LoadingStatus & static_cast<int32_t>(RemoteContentLoadingStatus::ThumbnailsDownload), 0);
}

TEST_F(SyncLoopTest, AChangedFileArrivesBesideTheOldOneAndReplacesIt) {
  SyncTourOnce();
  const auto newer = *engine::files::ReadAllBytes(tour + "/content/outdoors/courtyard.jpg");
  ASSERT_TRUE(engine::files::WriteAllBytes(tour + "/content/city-walk/city.jpg", newer));
  std::string doc = Replaced(Document(), "\"city-1\"", "\"city-2\"");
  doc = Replaced(doc, "2026-01-10T09:00:00Z", "2026-02-01T09:00:00Z");
  portal->SetGalleriesDocument(doc);
  portal->ClearRequests();

  bool outdatedStored = false;
  bool oldFileKeptMeanwhile = true;
  const auto older = *engine::files::ReadAllBytes(cache + "city-walk/city.jpg");
  // The condition is evaluated before each frame, so it also watches the states in between: while
  // the update file with the up_ prefix is present, the old file has to keep its bytes. The wait
  // ends when the gallery carries the new timestamp and is complete.
  ASSERT_TRUE(StepUntilWithin([&] {
    if (engine::files::FileExists(cache + "outdatedGalleries.json")) {
      outdatedStored = true;
      if (engine::files::FileExists(cache + "city-walk/up_city.jpg") &&
          engine::files::ReadAllBytes(cache + "city-walk/city.jpg") != older)
        oldFileKeptMeanwhile = false;
    }
    auto g = Gallery("city-walk");
    return g && g->Timestamp == "2026-02-01T09:00:00Z" && g->DownloadStatus == DownloadStatus::Downloaded;
  }));

  EXPECT_TRUE(outdatedStored);
  EXPECT_TRUE(oldFileKeptMeanwhile);
  EXPECT_EQ(engine::files::ReadAllBytes(cache + "city-walk/city.jpg"), newer);
  EXPECT_FALSE(engine::files::FileExists(cache + "city-walk/up_city.jpg"));
  EXPECT_FALSE(engine::files::FileExists(cache + "outdatedGalleries.json"));
  EXPECT_TRUE(Loader::outdatedGalleries.empty());
  EXPECT_EQ(ContentRequests(), std::vector<std::string>{"city-walk/city.jpg"}) << "only the changed file";
}

TEST_F(SyncLoopTest, AGalleryTheDocumentNoLongerListsIsGoneAtThePassEnd) {
  SyncTourOnce();
  auto doc = nlohmann::json::parse(Document());
  doc["Galleries"].erase(1);  // "outdoors"
  portal->SetGalleriesDocument(doc.dump());
  WaitPasses(2);

  EXPECT_FALSE(Gallery("outdoors"));
  EXPECT_FALSE(engine::files::Exists(cache + "outdoors"));
  EXPECT_FALSE(Loader::CachedGalleries.count("outdoors"));
  EXPECT_TRUE(Downloaded("city-walk"));
  EXPECT_TRUE(engine::files::FileExists(cache + "city-walk/city.jpg"));
}

TEST_F(SyncLoopTest, APassThatFetchesTheSameDocumentParsesNothingAndStillConfirmsItsGalleries) {
  auto parser = engine::Object::Create("Parser")->AddComponent<GalleryJsonParserThread>();
  SyncTourOnce();
  WaitPasses(1);
  testsupport::LogCapture log;
  // A marker: a new parse would overwrite json, as the last part of the test shows. The result is
  // compared by pointer, so an equal result from a second parse would fail too.
  parser->json = "not handed over";
  const auto lastParse = parser->resultRemoteData;
  ASSERT_TRUE(lastParse);
  WaitPasses(2);

  EXPECT_EQ(parser->json, "not handed over");
  EXPECT_EQ(parser->resultRemoteData, lastParse);
  EXPECT_TRUE(log.Contains("Gallery document [UserGalleries] unchanged"));
  for (const char* id : {"city-walk", "outdoors", "showcase"}) EXPECT_TRUE(Downloaded(id)) << id;
  EXPECT_TRUE(engine::files::FileExists(cache + "galleries.json"));

  // Other bytes are parsed and applied.
  auto doc = nlohmann::json::parse(Document());
  doc["Galleries"].erase(1);  // "outdoors"
  portal->SetGalleriesDocument(doc.dump());
  WaitPasses(2);
  EXPECT_NE(parser->json, "not handed over");
  EXPECT_FALSE(Gallery("outdoors"));
  EXPECT_TRUE(Downloaded("city-walk"));
}

TEST_F(SyncLoopTest, AThumbnailUpdateThatFailsLeavesTheOldThumbnail) {
  SyncTourOnce();
  const auto older = *engine::files::ReadAllBytes(cache + "outdoors/thumb.jpg");
  auto doc = nlohmann::json::parse(Document());
  doc["Galleries"][1]["Timestamp"] = "2026-02-12T09:00:00Z";
  doc["Galleries"][1]["ThumbnailContent"]["Timestamp"] = "th-2";
  portal->SetGalleriesDocument(doc.dump());
  portal->SetFault("/content/outdoors/thumb.jpg", Fault{.status = 500});
  portal->ClearRequests();
  bool gap = false;
  // Looks at the cache before each frame until the portal has seen the thumbnail request, so a
  // deletion made ahead of the download is noticed.
  ASSERT_TRUE(StepUntilWithin([&] {
    gap = gap || !engine::files::FileExists(cache + "outdoors/thumb.jpg");
    for (const auto& r : portal->Requests())
      if (r.path == "/content/outdoors/thumb.jpg") return true;
    return false;
  }));
  WaitPasses(1);
  EXPECT_FALSE(gap) << "the old thumbnail was deleted before its replacement arrived";
  EXPECT_EQ(engine::files::ReadAllBytes(cache + "outdoors/thumb.jpg"), older);
}

TEST_F(SyncLoopTest, AProjectTheDocumentNoLongerListsTakesItsFolder) {
  // The outdoors gallery inside a project first, then at the top level again.
  auto doc = nlohmann::json::parse(Document());
  auto inProject = doc;
  inProject["Projects"] = {{{"Id", "proj"}, {"Name", "Project"}, {"Galleries", {doc["Galleries"][1]}}}};
  inProject["Galleries"].erase(1);
  portal->SetGalleriesDocument(inProject.dump());
  SyncTourOnce();
  ASSERT_TRUE(Loader::CachedProjects.count("proj"));
  // The project's folder is made by hand, with a file in it, so that its removal can be seen. The
  // gallery's files live in the cache under the gallery's own id and must outlast the project.
  ASSERT_TRUE(engine::files::CreateDirectories(cache + "proj"));
  ASSERT_TRUE(engine::files::WriteAllText(cache + "proj/logo.png", "branding"));
  portal->SetGalleriesDocument(doc.dump());
  WaitPasses(2);
  EXPECT_FALSE(Loader::CachedProjects.count("proj"));
  EXPECT_FALSE(engine::files::Exists(cache + "proj")) << "its folder goes with it";
  EXPECT_TRUE(engine::files::FileExists(cache + "outdoors/sunset.jpg"));
}

TEST_F(SyncLoopTest, FailedQueriesRemoveNothing) {
  SyncTourOnce();
  const std::string cachedDocument = *engine::files::ReadAllText(cache + "galleries.json");
  struct Case {
    const char* name;
    Fault fault;
    bool corrupted;
  };
  // The html case has to come last: corrupted.json stays in the cache once written, and the cases
  // before it expect it to be absent.
  const Case cases[] = {{"503", Fault{.status = 503}, false},
                        {"401", Fault{.status = 401}, false},
                        {"403", Fault{.status = 403}, false},
                        {"html 200", Fault{.nonJson = true}, true}};
  // A document with an enum name the reader does not know is no document either.
  portal->SetGalleriesDocument(Replaced(Document(), "SphericalMonoStandard", "SphericalHyperMono"));
  // Each fault answers in place of the gallery document, so the edited one set above is not served
  // until the faults are cleared after the loop.
  for (const auto& c : cases) {
    portal->SetFault("/galleries", c.fault);
    WaitPasses(2);
    for (const char* id : {"city-walk", "outdoors"}) {
      EXPECT_TRUE(Downloaded(id)) << c.name << " " << id;
      EXPECT_TRUE(engine::files::FileExists(cache + std::string(id) + "/thumb.jpg")) << c.name << " " << id;
    }
    EXPECT_EQ(engine::files::ReadAllText(cache + "galleries.json"), cachedDocument) << c.name;
    EXPECT_EQ(Loader::RefreshQueriesCount(), 1) << c.name << ": the query stays";
    EXPECT_EQ(engine::files::FileExists(cache + "corrupted.json"), c.corrupted) << c.name;
  }
  portal->ClearFaults();
  WaitPasses(2);
  EXPECT_TRUE(engine::files::FileExists(cache + "corrupted.json"));
  EXPECT_TRUE(Downloaded("outdoors")) << "the unreadable document removed nothing either";
}

TEST_F(SyncLoopTest, NoConnectionKeepsTheCacheAndWarnsOncePerRun) {
  SyncTourOnce();
  portal->Stop();
  WaitPasses(1);
  EXPECT_TRUE(Loader::NoConnection);
  EXPECT_TRUE(Loader::_notifiedAboutNetworkError);
  EXPECT_TRUE(Downloaded("outdoors"));
  // Measured in engine time from the end of one failed pass to the end of the next. With the
  // interval at 1 second the bound is 2.9 seconds, which leaves no room for another toast wait.
  const auto start = engine::Time::realtimeSinceStartup();
  WaitPasses(1);
  // The second pass has no toast wait: it follows at the pass interval.
  EXPECT_LT(engine::Time::realtimeSinceStartup() - start, Loader::MinSyncLoopInterval + 1.9);
  EXPECT_TRUE(Downloaded("city-walk"));
  EXPECT_TRUE(engine::files::FileExists(cache + "city-walk/city.jpg"));
}

TEST_F(SyncLoopTest, GoneOnThePortalDropsTheQueryWithOnlyItsOwnFiles) {
  SyncTourOnce();
  ASSERT_TRUE(engine::files::WriteAllText(cache + "depthOverride.json", "[]"));
  for (int status : {404, 410}) {
    portal->SetFault("/galleries", Fault{.status = status});
    WaitPasses(1);
    EXPECT_EQ(Loader::RefreshQueriesCount(), 0) << status;
    EXPECT_FALSE(engine::files::FileExists(cache + "galleries.json")) << status;
    EXPECT_FALSE(Gallery("city-walk")) << status << ": its galleries leave at the pass end";
    EXPECT_FALSE(engine::files::Exists(cache + "city-walk")) << status;
    EXPECT_TRUE(engine::files::FileExists(cache + "depthOverride.json")) << status << ": the rest of the cache stays";
    EXPECT_TRUE(engine::files::DirectoryExists(cache)) << status;
    if (status == 404) {
      // The next round starts from an empty device again.
      Stop();
      portal->ClearFaults();
      // The hook set in SetUp reads library through the fixture, so a new library takes effect
      // without installing the hook again. The loops are stopped and the fault lifted first, since
      // SyncTourOnce starts the loops again and needs the real document.
      library = std::make_shared<Varnok::Pano::MainLibrary>();
      firstStatus.clear();
      SyncTourOnce();
    }
  }
}

TEST_F(SyncLoopTest, TimeOutsAndThrottlingAreRetriedWithinThePass) {
  SyncTourOnce();
  portal->SetFault("/galleries", Fault{.status = 429});
  // One request plus two retries gives the three counted below. The comparison in the counting
  // loop adds 1 for a match and 0 otherwise.
  Loader::MaxQueryRetriesPerPass = 2;
  portal->ClearRequests();
  WaitPasses(1);
  int asked = 0;
  for (const auto& r : portal->Requests()) asked += r.path == "/galleries";
  EXPECT_EQ(asked, 3) << "the query and two retries";
  EXPECT_TRUE(Downloaded("outdoors")) << "retries used up remove nothing";
  EXPECT_EQ(Loader::RefreshQueriesCount(), 1);
}

TEST_F(SyncLoopTest, TheSavedSystemDownloaderSettingFetchesEveryFileThroughItsSizeRequest) {
  auto dev = std::make_shared<Varnok::DevSettings>();
  dev->SetUseSystemDownloader(true);
  Varnok::SettingsManager::SetCurrentDevSettings(dev);
  SyncTourOnce();
  EXPECT_TRUE(Loader::UseSystemDownloader) << "taken from the settings at the first load";
  // The files of the two plain galleries (the showcase's kinds have their own tests).
  auto heads = ContentRequests("HEAD");
  std::erase_if(heads, [](const std::string& f) { return f.rfind("showcase/", 0) == 0; });
  // Order does not matter here, so the list is sorted to match the alphabetical one below.
  // Comparing whole lists also rules out a file asked for twice.
  std::sort(heads.begin(), heads.end());
  const std::vector<std::string> all = {"city-walk/city.jpg", "city-walk/interior.jpg", "city-walk/thumb.jpg",
                                        "outdoors/courtyard.jpg", "outdoors/sunset.jpg", "outdoors/thumb.jpg"};
  EXPECT_EQ(heads, all);
  for (const auto& f : all) {
    EXPECT_EQ(engine::files::ReadAllBytes(cache + f), engine::files::ReadAllBytes(tour + "/content/" + f)) << f;
    // The temporary file sits next to its target: for outdoors/sunset.jpg it is
    // outdoors/tmpdw_sunset.jpg. None may be left once the gallery is complete.
    const std::string tmp = cache + engine::paths::Directory(f) + "/tmpdw_" + engine::paths::FileName(f);
    EXPECT_FALSE(engine::files::FileExists(tmp)) << f;
  }
}

TEST_F(SyncLoopTest, AFileThatFailsIsFetchedAgainInALaterPass) {
  // Set before the sync so that the first attempt fails. SyncTourOnce cannot be used, as it waits
  // for outdoors, which cannot complete while the fault lasts.
  portal->SetFault("/content/outdoors/sunset.jpg", Fault{.status = 500});
  Loader::LoadCachedData();
  Loader::StartSync();
  ASSERT_TRUE(StepUntilWithin([&] { return Downloaded("city-walk"); }));
  WaitPasses(1);
  EXPECT_FALSE(Downloaded("outdoors"));
  EXPECT_EQ(Loader::_currentGalleryDownload, "");
  portal->ClearFaults();
  ASSERT_TRUE(StepUntilWithin([&] { return Downloaded("outdoors"); }));
  EXPECT_TRUE(engine::files::FileExists(cache + "outdoors/sunset.jpg"));
}

TEST_F(SyncLoopTest, CancellingTheLoopsEndsThemAndClearsTheirMarks) {
  // Slow enough that the download is still running when Stop is called, so the abort has something
  // to interrupt.
  portal->SetFault("/content/city-walk/city.jpg", Fault{.slowBytesPerSecond = 20000});
  Loader::LoadCachedData();
  Loader::StartSync();
  ASSERT_TRUE(StepUntilWithin([] { return Loader::_currentGalleryDownload == "city-walk"; }));
  Stop();
  EXPECT_FALSE(Loader::JsonSyncRunning());
  EXPECT_FALSE(Loader::ContentSyncRunning());
  EXPECT_FALSE(Loader::SyncEnabled);
  EXPECT_EQ(Loader::_currentGalleryDownload, "");
  EXPECT_EQ(Loader::_currentThumbnailDownload, "");
  EXPECT_EQ(Loader::LoadingStatus & static_cast<int32_t>(RemoteContentLoadingStatus::ContentDownload), 0);
}

TEST_F(SyncLoopTest, AnUpdateFileReplacesItsOldFileOnlyWhenPresent) {
  const std::string dir = cache + "g/";
  engine::files::CreateDirectories(dir);
  ASSERT_TRUE(engine::files::WriteAllText(dir + "a.jpg", "old"));
  // Called with the update's name; the target is that name without up_, so up_a.jpg stands for
  // a.jpg. With no update present the old file must survive.
  Loader::ReplaceFileIfPossible(dir, "up_a.jpg");
  EXPECT_EQ(engine::files::ReadAllText(dir + "a.jpg"), std::string("old"));
  ASSERT_TRUE(engine::files::WriteAllText(dir + "up_a.jpg", "new"));
  Loader::ReplaceFileIfPossible(dir, "up_a.jpg");
  EXPECT_EQ(engine::files::ReadAllText(dir + "a.jpg"), std::string("new"));
  EXPECT_FALSE(engine::files::FileExists(dir + "up_a.jpg"));
}

TEST_F(SyncLoopTest, OnlyFoldersStrictlyInsideTheCacheAreDeleted) {
  engine::files::CreateDirectories(cache + "g1");
  const std::string outside = tourDir / "outside";
  engine::files::CreateDirectories(outside);
  std::filesystem::create_directory_symlink(outside, cache + "link");
  // The empty name and the single dot mean the cache folder itself, the next three lead above it,
  // and link lies inside by name but points outside. a/../.. shows that the path is judged as a
  // whole: it starts downwards and still ends one level up.
  for (const char* name : {"", ".", "..", "../..", "a/../..", "link"})
    EXPECT_FALSE(Loader::DeleteCacheFolder(name)) << name;
  EXPECT_TRUE(engine::files::DirectoryExists(cache));
  EXPECT_TRUE(engine::files::DirectoryExists(outside));
  EXPECT_TRUE(Loader::DeleteCacheFolder("g1"));
  EXPECT_FALSE(engine::files::Exists(cache + "g1"));
}

TEST_F(SyncLoopTest, TheParserHandsItsResultBackOnTheMainThread) {
  // The file on disk holds a placeholder where the served document has the content address, so it
  // is filled in by hand.
  auto ok = GalleryJsonParserThread::ParseOffMainThread(Replaced(Document(), "{{CONTENT_URL}}", "http://x/"));
  auto bad = GalleryJsonParserThread::ParseOffMainThread("<html></html>");
  // True even if the worker has already finished, because the result is taken over only while the
  // main thread steps, and no frame has run yet.
  EXPECT_TRUE(ok->InProgress);
  ASSERT_TRUE(StepUntilWithin([&] { return !ok->InProgress && !bad->InProgress; }));
  ASSERT_TRUE(ok->Result);
  EXPECT_FALSE(ok->Error);
  EXPECT_EQ(Items(ok->Result->Galleries).size(), 3u);
  EXPECT_FALSE(bad->Result);
  EXPECT_TRUE(bad->Error);
}
