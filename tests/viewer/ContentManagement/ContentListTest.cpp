// Content arriving in the library and the list, the landing content, projects and
// deep-link content, the loader's task flags and the predefined asset.
#include "input/camera/CameraRig.h"
#include "engine/Rotation.h"
#include "ContentManagerFixture.h"
#include "records/Remote/RemoteGallery.h"
#include "records/Remote/RemoteProject.h"

namespace cmtest {
namespace {

// Builds a project through the same JSON table that reads remote records. The id also serves as
// name and is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
std::shared_ptr<Project> MakeProject(const std::string& id, const std::string& parent = "") {
  auto record = std::make_shared<RemoteProject>();
  RemoteProject::JsonTable().Read(*record, engine::json::Json::parse(R"({"Id":")" + id + R"(","Name":")" + id +
                                                                     R"(","ParentId":")" + parent + R"("})"));
  auto project = std::make_shared<Project>(record, nullptr);
  // Set before Setup. A test that needs an unfinished project changes the status afterwards.
  project->DownloadStatus = DownloadStatus::Downloaded;
  project->Setup();
  return project;
}

// Like MakeProject, but the caller chooses the download status, and the gallery holds no panos.
std::shared_ptr<Gallery> MakeGallery(const std::string& id, const std::string& parent, DownloadStatus status) {
  RemoteGallery record;
  RemoteGallery::JsonTable().Read(record, engine::json::Json::parse(R"({"Id":")" + id + R"(","Name":")" + id +
                                                                    R"(","ParentId":")" + parent + R"("})"));
  auto gallery = std::make_shared<Gallery>(record, std::vector<std::shared_ptr<PanoramicContent>>{}, nullptr, nullptr);
  gallery->DownloadStatus = status;
  // Marks the gallery as portal content, whose tile stays locked until the download is complete.
  gallery->Source = ViewableSource::RemoteWebPortal;
  gallery->Setup();
  return gallery;
}

// Loads two panos from an asset on disk and follows them through landing, thumbnail, tiles and a
// warp.
TEST_F(ContentManagerTest, ThePredefinedAssetLandsOnItsFirstPanoWithThumbnailsFromThePlugin) {
  engine::files::CreateDirectories(dir_ / "assets/PredefinedContent");
  std::filesystem::copy_file(Fixture("images/forest.jpg"), dir_ / "assets/PredefinedContent/forest.jpg");
  std::filesystem::copy_file(Fixture("images/small-420.jpg"), dir_ / "assets/PredefinedContent/small.jpg");
  // The warp in forest points to small, which is listed later, so its destination can't be
  // resolved while forest itself is being read.
  WriteAsset(R"({"Panos":[
    {"Id":"forest","Name":"Forest","IsPredefined":true,"PanoType":1,"FadeStyle":1,"LandingAngle":45,
     "Images":[{"FilePath":"PredefinedContent/forest.jpg","FileSource":1,"Mime":"image/jpeg","TilesCols":1,"TilesRows":1}],
     "Warps":[{"Id":"w","Name":"Out","DestinationId":"small","Longitude":10,"Latitude":0}]},
    {"Id":"small","Name":"Small","IsPredefined":true,"PanoType":1,
     "Images":[{"FilePath":"PredefinedContent/small.jpg","FileSource":1,"Mime":"image/jpeg","TilesCols":1,"TilesRows":1}]}
  ],"Galleries":[]})");
  // The camera is connected before loading, because showing forest turns it to the LandingAngle of
  // 45 that is checked below.
  auto camera = Varnok::CameraRig::Build(rig_.player);
  manager_->cameraController = camera.controller;
  rig_.SetCameraController(camera.controller);
  int arrived = 0;
  // Subscribed before Load, so that neither arrival is missed.
  ContentLoader::E_OnSingleContentLoaded += [&](const auto&) { ++arrived; };
  PredefinedContentLoader::Load();
  ASSERT_TRUE(StepUntil([&] { return Shows("forest"); }));
  EXPECT_EQ(arrived, 2);
  EXPECT_NEAR(engine::EulerAngles(camera.root->localRotation).y, 45, 1e-3);
  auto forest = std::dynamic_pointer_cast<Pano>(manager_->ViewedPano);
  ASSERT_TRUE(forest && forest->Thumbnail());
  EXPECT_TRUE(engine::files::FileExists(forest->Thumbnail()->FilePath));
  EXPECT_NE(forest->Thumbnail()->FilePath.find("Predefined/forest.jpg"), std::string::npos);
  EXPECT_EQ(forest->Source, ViewableSource::Predefined);
  EXPECT_EQ(grid_->Tiles().size(), 2u);
  // The warp was resolved when its destination arrived; the tile is clickable by its id.
  ASSERT_EQ(forest->Constellation->Count(), 1);
  auto warp = (*forest->Warps)[0];
  // The warp holds its destination weakly; locking it must give the very object in the library,
  // not a copy.
  EXPECT_EQ(warp->DestinationPanoramic.lock(), manager_->MainLibrary->GetElement("small"));
  manager_->OnWarpSelected(warp);
  EXPECT_TRUE(StepUntil([&] { return Shows("small"); }));
}

// Loading is a set of flags: it starts when the first task is added and ends when the last one is
// removed.
TEST_F(ContentManagerTest, TaskFlagsRaiseStartedOnceAndFinishedWhenTheLastTaskEnds) {
  // The manager's own load ends a frame after it starts the portal sync.
  ASSERT_TRUE(StepUntil([] { return !ContentLoader::IsLoadingContent(); }));
  int started = 0, finished = 0;
  bool loadingInsideFinished = true;
  ContentLoader::E_LoadingStarted += [&] { ++started; };
  ContentLoader::E_LoadingFinished += [&] {
    ++finished;
    // Read inside the handler: the flags must already be clear when the event is raised, so a
    // listener that asks gets false.
    loadingInsideFinished = ContentLoader::IsLoadingContent();
  };
  EXPECT_FALSE(ContentLoader::IsLoadingContent());
  ContentLoader::OnLoadingStarted(ContentLoader::Initialization | ContentLoader::Predefined);
  // Joins a load that is already running, so Started isn't raised a second time.
  ContentLoader::OnLoadingStarted(ContentLoader::Remote);
  ContentLoader::OnLoadingFinished(ContentLoader::Predefined);
  // Two of the three tasks have ended by now; Remote is still running, which holds Finished back.
  ContentLoader::OnLoadingFinished(ContentLoader::Initialization);
  EXPECT_EQ(finished, 0);  // a subset of the running tasks
  ContentLoader::OnLoadingFinished(ContentLoader::Remote);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(loadingInsideFinished);
}

TEST_F(ContentManagerTest, AFailingPredefinedAssetKeepsWhatWasDeliveredAndEndsItsTask) {
  // The first pano is valid and the second has a number as Id, so reading fails after one item was
  // delivered.
  WriteAsset(R"({"Panos":[{"Id":"ok","Name":"Ok","IsPredefined":true,"PanoType":1,"Images":[]},{"Id":7}],"Galleries":[]})");
  ContentLoader::Load();
  // Waiting for this flag is part of the check: a failure that left its task set would keep the
  // loading state on.
  ASSERT_TRUE(StepUntil([] { return !ContentLoader::IsLoadingContent(); }));
  EXPECT_NE(manager_->MainLibrary->GetElement("ok"), nullptr);
  EXPECT_EQ(manager_->MainLibrary->Count(), 1);
}

TEST_F(ContentManagerTest, ContentArrivingTwiceKeepsOneTileAndPortalTilesWaitForTheirDownload) {
  auto first = MakeGallery("g", "", DownloadStatus::Incomplete);
  // A separate object with the same id, as when the portal delivers the same gallery again.
  auto again = MakeGallery("g", "", DownloadStatus::Incomplete);
  auto local = MakePano("p", Fixture("images/forest.jpg"));
  int removed = 0, added = 0;
  ContentManager::E_ContentRemoved += [&] { ++removed; };
  ContentManager::E_ContentAdded += [&] { ++added; };
  manager_->OnSingleContentLoaded(local);  // the first content is shown at once
  manager_->OnSingleContentLoaded(first);
  manager_->OnSingleContentLoaded(again);
  // The second g replaces the first: three arrivals raise Added three times and Removed once,
  // leaving two tiles, p and g.
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(added, 3);
  EXPECT_EQ(grid_->Tiles().size(), 2u);
  // The lock is on the tile of the later object, since that is the one that stayed; the local pano
  // has no lock.
  EXPECT_NE(static_cast<int>(again->ViewObject->Locks()) & static_cast<int>(ViewableLocks::ContentDownloadStatus), 0);
  EXPECT_EQ(static_cast<int>(local->ViewObject->Locks()), 0);
  EXPECT_TRUE(StepUntil([&] { return Shows("p"); }));
}

// Nests outer, inner and a gallery, and checks that the list shows just the direct children of the
// current project.
TEST_F(ContentManagerTest, ProjectsArePushedAndPoppedAndTheListFollows) {
  auto outer = MakeProject("outer");
  auto inner = MakeProject("inner", "outer");
  auto gallery = MakeGallery("g", "inner", DownloadStatus::Downloaded);
  auto root = MakePano("root", Fixture("images/forest.jpg"));
  // The pano is added first on purpose, so the order below must come from sorting and not from
  // arrival.
  for (auto c : std::vector<ContentManager::ContentRef>{root, outer, inner, gallery}) manager_->AddContentToLibrary(c);
  // Tiles are compared by their objects, so the checks cover both which content is shown and its
  // place.
  auto tileOf = [](const ContentManager::ContentRef& c) { return c->ViewObject->gameObject(); };
  auto shown = [&] { return grid_->Tiles(); };
  // Root level: projects first, then panos.
  ASSERT_EQ(shown().size(), 2u);
  // Rebuilds the list, which puts the project ahead of the pano that was added before it.
  manager_->UpdateContentView();
  EXPECT_EQ(shown()[0], tileOf(outer));
  EXPECT_EQ(shown()[1], tileOf(root));
  manager_->OnProjectSelected(outer);
  EXPECT_TRUE(manager_->ViewIsInProject());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0], tileOf(inner));
  manager_->OnProjectSelected(inner);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0], tileOf(gallery));
  // Leaves inner and returns to outer, not to the root; a second pop is needed to get there.
  manager_->PopProject();
  EXPECT_EQ(manager_->CurrentProject(), outer);
  manager_->PopProject();
  EXPECT_FALSE(manager_->ViewIsInProject());
  EXPECT_EQ(shown().size(), 2u);
}

TEST_F(ContentManagerTest, DeepLinkContentOpensOnceWhenDownloaded) {
  auto landing = MakePano("landing", Fixture("images/forest.jpg"));
  // Another content is shown first, so the link has to open its target on top of a normal landing.
  manager_->OnSingleContentLoaded(landing);
  ASSERT_TRUE(StepUntil([&] { return Shows("landing"); }));
  Varnok::DeepLink::IsSet = true;
  // Matches the id of the project made below, which is how the arriving content is recognized.
  Varnok::DeepLink::ViewableId = "outer";
  auto project = MakeProject("outer");
  // Overrides the Downloaded status that MakeProject sets, so the arrival alone must not open the
  // project.
  project->DownloadStatus = DownloadStatus::Incomplete;
  manager_->OnSingleContentLoaded(project);
  EXPECT_FALSE(manager_->ViewIsInProject());  // not downloaded yet
  project->DownloadStatus = DownloadStatus::Downloaded;
  // With the status now Downloaded, the same call that would have been too early before opens the
  // project.
  manager_->LoadDeeplinkContent(project);
  EXPECT_EQ(manager_->CurrentProject(), project);
  manager_->PopProject();
  // The user has left the project by now; opening it again for the same link would pull them back
  // in.
  manager_->LoadDeeplinkContent(project);  // only once per link
  EXPECT_FALSE(manager_->ViewIsInProject());
}

}  // namespace
}  // namespace cmtest
