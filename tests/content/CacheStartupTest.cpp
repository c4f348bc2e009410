#include <filesystem>

#include "SyncFixture.h"
#include "records/Remote/RemoteData.h"
#include "engine/Log.h"
#include "support/LogCapture.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Project.h"
#include "viewer/libraries/MainLibrary.h"

using namespace Varnok;
using Varnok::Pano::ContentManagerLink;
using Varnok::Pano::DownloadStatus;
using Loader = Varnok::RemoteContentLoaderV2;

class CacheStartupTest : public SyncTest {
 public:
  std::string cache;
  std::shared_ptr<Varnok::Pano::MainLibrary> library = std::make_shared<Varnok::Pano::MainLibrary>();
  int handedOver = 0;

  void SetUp() override {
    SyncTest::SetUp();
    cache = Directories::USER_GALLERIES();
    engine::files::CreateDirectories(cache);
    // The network is off: the gateway and the content address lead nowhere.
    PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
  }

  // The content manager's side of the seam, as the viewer scene fills it.
  void AttachContentManager() {
    ContentManagerLink::Library = [this] { return library.get(); };
    Loader::E_OnSingleContentLoaded += [this](std::shared_ptr<Varnok::Pano::ViewableContent> content) {
      ++handedOver;
      library->Add(content);
    };
  }

  void PrepareSampleCache() {
    auto text = engine::files::ReadAllText(SourceTour() + "/galleries.json").value_or("");
    const std::string from = "{{CONTENT_URL}}";
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), "http://127.0.0.1:9/content/");
    ASSERT_TRUE(engine::files::WriteAllText(cache + "galleries.json", text));
    std::filesystem::copy(SourceTour() + "/content", cache, std::filesystem::copy_options::recursive);
  }

  static void StartFromCache() {
    Loader::LoadDepthmapSettingsOverride();
    Loader::LoadCachedData();
    Loader::LoadCachedContent(Directories::USER_GALLERIES());
    Loader::EnableAllCachedContent();
    Step(1);
    Loader::StartSync();
  }

  std::shared_ptr<Varnok::Pano::Gallery> Gallery(const std::string& id) {
    std::shared_ptr<Varnok::Pano::Gallery> g;
    library->Galleries().TryGetGallery(id, g);
    return g;
  }
};

TEST_F(CacheStartupTest, APreparedCacheOpensIntoDownloadedGalleriesWithoutANetwork) {
  PrepareSampleCache();
  const auto newer = engine::files::ReadAllBytes(SourceTour() + "/content/outdoors/sunset.jpg");
  ASSERT_TRUE(engine::files::WriteAllBytes(cache + "city-walk/up_city.jpg", *newer));
  ASSERT_TRUE(engine::files::WriteAllText(cache + "city-walk/old-pano.jpg", "stray"));
  ASSERT_TRUE(engine::files::WriteAllText(cache + "city-walk/city.jpg_tmp", "half a download"));
  AttachContentManager();

  StartFromCache();

  EXPECT_EQ(handedOver, 3);  // the sample tour's three galleries
  for (const char* id : {"city-walk", "outdoors"}) {
    auto g = Gallery(id);
    ASSERT_TRUE(g) << id;
    EXPECT_EQ(g->DownloadStatus, DownloadStatus::Downloaded) << id;
    EXPECT_EQ(g->Panoramics.size(), 2u) << id;
  }
  EXPECT_EQ(engine::files::ReadAllBytes(cache + "city-walk/city.jpg"), newer) << "the waiting update was promoted";
  EXPECT_FALSE(engine::files::FileExists(cache + "city-walk/up_city.jpg"));
  EXPECT_FALSE(engine::files::FileExists(cache + "city-walk/old-pano.jpg"));
  EXPECT_FALSE(engine::files::FileExists(cache + "city-walk/city.jpg_tmp"));
  EXPECT_TRUE(engine::files::FileExists(cache + "city-walk/interior.jpg"));
  ASSERT_EQ(Loader::RefreshQueries.size(), 1u);
  EXPECT_FALSE(Loader::RefreshQueries[0]) << "the default query";
  EXPECT_TRUE(Loader::SyncEnabled);
}

TEST_F(CacheStartupTest, AGalleryWithAMissingFileOpensIncomplete) {
  PrepareSampleCache();
  std::filesystem::remove(cache + "outdoors/courtyard.jpg");
  std::filesystem::remove(cache + "outdoors/thumb.jpg");
  AttachContentManager();
  StartFromCache();
  auto g = Gallery("outdoors");
  ASSERT_TRUE(g);
  EXPECT_EQ(handedOver, 3);
  EXPECT_EQ(g->DownloadStatus, DownloadStatus::Incomplete) << "the enable pass saw it incomplete";
  EXPECT_EQ(Gallery("city-walk")->DownloadStatus, DownloadStatus::Downloaded);
}

namespace {
const char* kDocument = R"({
  "Galleries": [
    {"Id": "a", "Timestamp": "new", "ContentUrl": "u", "ThumbnailContent": {"Id": "t.jpg"},
     "Panos": [{"Id": "p", "Content": {"Id": "p.jpg", "Mime": "image/jpeg"}}]},
    {"Id": "invalid", "ThumbnailContent": {"Id": ""}, "Panos": [{"Id": "q", "Content": {"Id": "q.jpg"}}]}
  ],
  "Projects": [{"Id": "proj", "ParentId": "someone", "Galleries": [
    {"Id": "b", "ThumbnailContent": {"Id": "t.jpg"}, "Panos": [{"Id": "p", "Content": {"Id": "p.jpg"}}]}]}]
})";
}  // namespace

TEST_F(CacheStartupTest, TheOutdatedStoreOverridesTheDocumentUntilTheGalleryIsComplete) {
  ASSERT_TRUE(engine::files::WriteAllText(cache + "galleries.json", kDocument));
  ASSERT_TRUE(engine::files::WriteAllText(cache + "outdatedGalleries.json", R"({
    "a": {"Id": "a", "Timestamp": "old", "ThumbnailContent": {"Id": "t.jpg"}, "Panos": [{"Id": "p", "Content": {"Id": "p.jpg"}}]},
    "gone": {"Id": "gone", "ThumbnailContent": {"Id": "t.jpg"}, "Panos": [{"Id": "p", "Content": {"Id": "p.jpg"}}]}})"));
  Loader::LoadCachedData();
  ASSERT_TRUE(Loader::CachedGalleries.count("a"));
  EXPECT_EQ(Loader::CachedGalleries["a"]->Timestamp, "old");
  EXPECT_FALSE(Loader::outdatedGalleries.count("gone"));
  EXPECT_FALSE(Loader::CachedGalleries.count("invalid"));
  ASSERT_TRUE(Loader::CachedGalleries.count("b"));
  EXPECT_EQ(Loader::CachedGalleries["b"]->ParentId, "proj");
  ASSERT_TRUE(Loader::CachedProjects.count("proj"));
  EXPECT_EQ(Loader::CachedProjects["proj"]->ParentId, "");

  AttachContentManager();
  auto fresh = engine::json::FromText<std::shared_ptr<RemoteGallery>>(
      R"({"Id": "a", "Timestamp": "new", "ThumbnailContent": {"Id": "t.jpg"}})");
  Loader::OnGalleryDownloaded(fresh, false);
  EXPECT_EQ(Loader::CachedGalleries["a"]->Timestamp, "old") << "still downloading: the complete record stays";
  EXPECT_TRUE(engine::files::FileExists(cache + "outdatedGalleries.json"));
  Loader::OnGalleryDownloaded(fresh, true);
  EXPECT_EQ(Loader::CachedGalleries["a"], fresh);
  EXPECT_TRUE(Loader::outdatedGalleries.empty());
  EXPECT_FALSE(engine::files::FileExists(cache + "outdatedGalleries.json")) << "an empty store is deleted";

  Loader::outdatedGalleries["b"] = Loader::CachedGalleries["b"];
  Loader::SaveOutdatedJson();
  auto stored = engine::json::FromText<std::map<std::string, std::shared_ptr<RemoteGallery>>>(
      engine::files::ReadAllText(cache + "outdatedGalleries.json").value_or("{}"));
  EXPECT_TRUE(stored.count("b"));
}

TEST_F(CacheStartupTest, ADeepLinkReadsTheDocumentsOfItsStackedQueries) {
  engine::PlayerPrefs::SetString(DeepLink::STACKED_QUERIES_PREFS_KEY,
                                 R"([{"AbsoluteUri": "https://t.example/?galleryId=A1"}, null,
                                     {"AbsoluteUri": "https://t.example/?spaceId=nothing"},
                                     {"AbsoluteUri": "https://t.example/?galleryId=../galleries"},
                                     {"AbsoluteUri": "https://t.example/?sharePublicId=C1&shareType=Project"}])");
  ASSERT_TRUE(engine::files::WriteAllText(cache + "A1.json",
      R"({"Galleries": [{"Id": "ga", "ThumbnailContent": {"Id": "t"}, "Panos": [{"Id": "p", "Content": {"Id": "p"}}]}]})"));
  ASSERT_TRUE(engine::files::WriteAllText(cache + "C1.json",
      R"({"Galleries": [{"Id": "gc", "ThumbnailContent": {"Id": "t"}, "Panos": [{"Id": "p", "Content": {"Id": "p"}}]}]})"));
  ASSERT_TRUE(engine::files::WriteAllText(cache + "galleries.json", kDocument));
  DeepLink::IsSet = true;
  Loader::LoadCachedData();
  ASSERT_EQ(Loader::RefreshQueries.size(), 2u);
  EXPECT_EQ(Loader::RefreshQueries[0]->Id(), "A1");
  EXPECT_EQ(Loader::RefreshQueries[1]->Id(), "C1");
  EXPECT_TRUE(Loader::CachedGalleries.count("ga"));
  EXPECT_TRUE(Loader::CachedGalleries.count("gc"));
  EXPECT_FALSE(Loader::CachedGalleries.count("a")) << "the user's own document is not read";
}

TEST_F(CacheStartupTest, LoadingStatusBitsRaiseStartAndFinishOnce) {
  int started = 0, finished = 0;
  Loader::E_OnDownloadStarted += [&] { ++started; };
  Loader::E_OnFinished += [&] { ++finished; };
  Loader::OnDownloadFinished(2);
  EXPECT_EQ(finished, 0) << "nothing set, nothing raised";
  Loader::OnDownloadStarted(2);
  Loader::OnDownloadStarted(4);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(Loader::IsDownloadingContent);
  Loader::OnDownloadFinished(2);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(Loader::LoadingStatus, 4);
  Loader::OnDownloadFinished(4);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Loader::LoadingStatus, 0);
  EXPECT_FALSE(Loader::IsDownloadingContent);
}

TEST_F(CacheStartupTest, StartingAbortingAndDisablingSync) {
  testsupport::LogCapture log;
  Loader::StartSync();
  Loader::StartSync();
  EXPECT_TRUE(Loader::SyncEnabled);
  EXPECT_TRUE(Loader::JsonSyncRunning());
  EXPECT_TRUE(Loader::ContentSyncRunning());
  bool aborted = false;
  auto abort = Loader::AbortSyncAwaitable([&] { aborted = true; }, false);
  ASSERT_TRUE(Finish(abort));
  EXPECT_TRUE(aborted);
  EXPECT_FALSE(Loader::SyncEnabled);
  EXPECT_FALSE(Loader::JsonSyncRunning());
  EXPECT_FALSE(Loader::ContentSyncRunning());
  Loader::SyncEnabled = true;
  auto again = Loader::AbortSyncAwaitable(nullptr, false);
  EXPECT_TRUE(again.IsCompleted()) << "no loop runs: done at once";
  EXPECT_FALSE(Loader::SyncEnabled);
  Loader::DisableSync();
  Loader::StartSync();
  EXPECT_FALSE(Loader::SyncEnabled);
  bool logged = false;
  for (auto& [level, line] : log.Lines()) logged = logged || line == "[RemoteContentLoader] Sync is disabled";
  EXPECT_TRUE(logged);
}

TEST_F(CacheStartupTest, BrokenPiecesOfTheCacheAreSkippedAndTheRestOpens) {
  testsupport::LogCapture log;
  PrepareSampleCache();
  ASSERT_TRUE(engine::files::WriteAllText(cache + "depthOverride.json", "{not json"));
  // A cached project whose hand-over fails (the content manager refuses it).
  auto doc = nlohmann::ordered_json::parse(*engine::files::ReadAllText(cache + "galleries.json"));
  doc["Projects"] = nlohmann::ordered_json::parse(R"([{"Id": "proj", "Galleries": [{"Id": "in-project",
      "ThumbnailContent": {"Id": "t"}, "Panos": [{"Id": "p", "Content": {"Id": "p"}}]}]}])");
  ASSERT_TRUE(engine::files::WriteAllText(cache + "galleries.json", doc.dump()));
  ContentManagerLink::Library = [this] { return library.get(); };
  Loader::E_OnSingleContentLoaded += [this](std::shared_ptr<Varnok::Pano::ViewableContent> content) {
    if (std::dynamic_pointer_cast<Varnok::Pano::Project>(content)) throw std::runtime_error("refused");
    library->Add(content);
  };

  StartFromCache();
  EXPECT_FALSE(Loader::DepthmapSettingsOverrideInfos);
  EXPECT_EQ(Gallery("city-walk")->DownloadStatus, DownloadStatus::Downloaded);
  EXPECT_EQ(Gallery("outdoors")->DownloadStatus, DownloadStatus::Downloaded);
  EXPECT_TRUE(Gallery("in-project")) << "its files are missing, so it opens empty";
  bool logged = false;
  for (auto& [level, line] : log.Lines())
    logged = logged || (level == engine::LogLevel::Error && line.find("Cached project could not be opened") == 0);
  EXPECT_TRUE(logged);
  EXPECT_TRUE(Loader::SyncEnabled);
}

// A download that outlives the viewer scene still records what arrived, so the next pass
// does not fetch it again.
TEST_F(CacheStartupTest, WithoutAContentManagerHandOversAreOnlyRecorded) {
  auto project = engine::json::FromText<std::shared_ptr<RemoteProject>>(R"({"Id": "p1"})");
  auto gallery = engine::json::FromText<std::shared_ptr<RemoteGallery>>(R"({"Id": "g1"})");
  Loader::OnProjectDownloaded(project, true);
  Loader::OnGalleryDownloaded(gallery, true);
  EXPECT_TRUE(Loader::CachedProjects.count("p1"));
  EXPECT_EQ(Loader::CachedGalleries["g1"], gallery);
  EXPECT_EQ(handedOver, 0);
}

TEST_F(CacheStartupTest, DepthMapOverridesAreWrittenReadAndApplied) {
  auto settings = std::make_shared<DepthmapContentSettings>();
  settings->Scale = 2.5f;
  Loader::DepthmapSettingsOverrideInfos = std::vector<DepthmapSettingsOverrideInfo>{{"g", "p", settings}};
  Loader::SaveDepthmapDettingsOverride();
  Loader::DepthmapSettingsOverrideInfos.reset();
  Loader::LoadDepthmapSettingsOverride();
  ASSERT_TRUE(Loader::DepthmapSettingsOverrideInfos);
  ASSERT_EQ(Loader::DepthmapSettingsOverrideInfos->size(), 1u);
  EXPECT_EQ((*Loader::DepthmapSettingsOverrideInfos)[0].settings->Scale, 2.5f);

  auto g = engine::json::FromText<std::shared_ptr<RemoteGallery>>(
      R"({"Id": "g", "Panos": [{"Id": "p", "Depthmap": {"Content": {"Id": "d"}}}, {"Id": "q", "Depthmap": {"Content": {"Id": "e"}}}]})");
  Loader::CachedGalleries["g"] = g;
  Loader::LoadCachedContent(cache);
  EXPECT_EQ(Items(g->Panos)[0]->Depthmap->AppSettings->Scale, 2.5f);
  EXPECT_FALSE(Items(g->Panos)[1]->Depthmap->AppSettings);

  Loader::DepthmapSettingsOverrideInfos->clear();
  Loader::SaveDepthmapDettingsOverride();
  EXPECT_FALSE(engine::files::FileExists(cache + "depthOverride.json"));
}
