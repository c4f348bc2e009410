/*
 * Checks how a cached gallery or pano record is compared with a newer one and with the disk, and
 * which files the comparison says to fetch, refresh or delete. Records are built as JSON, copied,
 * edited and parsed, so the old and the new one differ just in the edited fields. The fixture puts
 * files into one gallery folder; the tests then read the resulting requests as ordered lists of
 * paths and look at the folder itself where a check renames or cleans up. The last two tests cover
 * building a viewer gallery from what is cached and walking a project tree.
 */
#include <set>

#include "SyncFixture.h"
#include "viewer/sync/CachedContentLoader.h"
#include "records/Remote/ContentLoaderUtils.h"
#include "records/Remote/RemoteData.h"
#include "engine/Paths.h"
#include "support/LogCapture.h"
#include "viewer/content_model/Gallery.h"

using namespace Varnok;
using nlohmann::ordered_json;

namespace {

// Name repeats the id and Mime is fixed, so two panos with the same id differ only in content id
// and timestamp, the two values the diffs react to.
ordered_json PanoJson(const std::string& id, const std::string& file, const std::string& ts) {
  return {{"Id", id}, {"Name", id}, {"Type", "SphericalMonoStandard"},
          {"Content", {{"Id", file}, {"Mime", "image/jpeg"}, {"Timestamp", ts}}}};
}

// The base record has one thumbnail and one pano. Tests add keys to it or change them in a copy,
// so whatever they leave alone is equal on both sides of a diff.
ordered_json GalleryJson(const std::string& id = "g1") {
  return {{"Id", id},
          {"Name", "Gallery"},
          {"ContentUrl", "https://cdn.example/"},
          {"ThumbnailContent", {{"Id", "thumb.jpg"}, {"Mime", "image/jpeg"}, {"Timestamp", "t1"}}},
          {"Panos", ordered_json::array({PanoJson("p1", "p1.jpg", "1")})}};
}

// Goes through text so that the record is filled by the JSON reader and not by setting fields.
// Each call parses anew, which lets a test read the same JSON twice and diff the results.
template <class T>
std::shared_ptr<T> Read(const ordered_json& j) {
  return engine::json::FromText<std::shared_ptr<T>>(j.dump());
}

// Keeps the order of the container, so comparing the result with a vector also checks the order in
// which the diff lists its requests.
std::vector<std::string> Paths(const ElementRequests& r) {
  std::vector<std::string> out;
  for (auto& [key, request] : r) out.push_back(request->OutputPath);
  return out;
}
// A removal has no request, only a key. The tests expect its contentID to be the full path of the
// file, such as G + "p1.jpg", not the bare content id.
std::vector<std::string> Paths(const std::vector<ElementKey>& keys) {
  std::vector<std::string> out;
  for (auto& key : keys) out.push_back(key->contentID);
  return out;
}

}  // namespace

// Ties the disk to the records: GalleryJson defaults to the id g1 and G is the folder of that id,
// so files made with Touch are the ones a check of that gallery finds.
class DiffTest : public SyncTest {
 public:
  std::string parent;  // the user galleries folder
  std::string G;       // gallery g1's folder

  // parent is joined to "g1/" without a separator, so the expected paths rely on USER_GALLERIES
  // ending in a slash.
  void SetUp() override {
    SyncTest::SetUp();
    parent = Directories::USER_GALLERIES();
    G = parent + "g1/";
    engine::files::CreateDirectories(G);
  }
  // Creates the folder of the name as well, so "s1/l0" needs no extra step. ASSERT_TRUE returns
  // from this helper only: a failed write marks the test as failed but the test body runs on.
  void Touch(const std::string& name, const std::string& text = "x") {
    engine::files::CreateDirectories(engine::paths::Directory(G + name));
    ASSERT_TRUE(engine::files::WriteAllText(G + name, text));
  }
  bool Has(const std::string& name) { return engine::files::FileExists(G + name); }
};

TEST(ContentLoaderUtils, CompareContentMatchesById) {
  // tag tells the two sides apart. Item b carries 2 on the left and 3 on the right, so the checks
  // cover which side comes first in a matched pair, not just that b was matched.
  struct Item {
    std::string Id;
    int tag;
  };
  std::vector<Item> left{{"a", 1}, {"b", 2}}, right{{"b", 3}, {"c", 4}};
  auto r = ContentLoaderUtils::CompareContent(&left, &right);
  ASSERT_EQ(r.Added.size(), 1u);
  EXPECT_EQ(r.Added[0].Id, "c");
  ASSERT_EQ(r.Matched.size(), 1u);
  EXPECT_EQ(r.Matched[0].first.tag, 2);
  EXPECT_EQ(r.Matched[0].second.tag, 3);
  ASSERT_EQ(r.Removed.size(), 1u);
  EXPECT_EQ(r.Removed[0].Id, "a");

  std::vector<Item> empty, twice{{"b", 5}, {"b", 6}};
  EXPECT_EQ(ContentLoaderUtils::CompareContent(&empty, &right).Added.size(), 2u);
  // Matching uses up partners: left holds one b, the first b of twice takes it, and the second is
  // reported as added.
  auto dup = ContentLoaderUtils::CompareContent(&left, &twice);
  EXPECT_EQ(dup.Matched.size(), 1u);
  EXPECT_EQ(dup.Added.size(), 1u) << "a second b finds no partner left";
  // A null list counts as an empty one, so both left items are removed. The template argument is
  // spelled out because nullptr has no element type to deduce from.
  EXPECT_EQ(ContentLoaderUtils::CompareContent<Item>(&left, nullptr).Removed.size(), 2u);

  ElementRequests requests;
  // Two calls with equal arguments leave two entries, so requests are not merged just because id,
  // type and path agree.
  requests.Set("p", ContentType::Pano, "p", "f", nullptr);
  requests.Set("p", ContentType::Pano, "p", "f", nullptr);
  EXPECT_EQ(requests.size(), 2u) << "keys are compared by identity";
}

TEST_F(DiffTest, PanoDiffFollowsTheVersionRuleFileByFile) {
  auto cached = Read<RemotePanoramic>(PanoJson("p1", "p1.jpg", "2"));
  const std::string U = "https://cdn.example/g1/";
  Touch("p1.jpg");
  // The timestamp is compared as plain text and not as a time: against the cached "2", an older
  // "1" and a "2 " with a trailing space both lead to an update. The new data goes to up_p1.jpg,
  // so the usable p1.jpg is not overwritten while the update is under way.
  for (const char* ts : {"1", "3", "", "2 "}) {  // older, newer, empty, any difference
    auto fresh = Read<RemotePanoramic>(PanoJson("p1", "p1.jpg", ts));
    auto r = cached->UpdateWith(*fresh, G, U);
    EXPECT_EQ(Paths(r.FilesToUpdate), std::vector<std::string>{G + "up_p1.jpg"}) << ts;
    EXPECT_TRUE(r.FilesMissing.empty());
  }
  // A new content id: the old file goes, the new one is fetched unless it is there.
  auto renamed = Read<RemotePanoramic>(PanoJson("p1", "p1-v2.jpg", "2"));
  // Both records keep the pano id p1 and match as one element; just the content id changed. That
  // gives a removal of p1.jpg and a fetch of p1-v2.jpg, which goes straight to its final name
  // without the up_ prefix.
  auto r = cached->UpdateWith(*renamed, G, U);
  EXPECT_EQ(Paths(r.FilesToRemove), std::vector<std::string>{G + "p1.jpg"});
  EXPECT_EQ(Paths(r.FilesMissing), std::vector<std::string>{G + "p1-v2.jpg"});
  EXPECT_EQ(r.FilesMissing.Items()[0].second->Url, U + "p1-v2.jpg");
  Touch("p1-v2.jpg");
  EXPECT_TRUE(cached->UpdateWith(*renamed, G, U).FilesMissing.empty());

  // New elements are missing even when a file of that name exists; spots keep their names.
  auto withSpots = PanoJson("p1", "p1.jpg", "2");
  // In these initialiser lists a list made up of pairs that start with a string becomes an object,
  // and any other list an array. The extra outer braces are what make Bgm an array of one track;
  // without them it would be an object.
  withSpots["Bgm"] = {{{"Id", "m1"}, {"Content", {{"Id", "m1.mp3"}, {"Timestamp", "1"}}}}};
  withSpots["VideoSpots"] = {{{"Id", "v1"}, {"Video", {{"Id", "clip"}, {"Mime", "video/mp4"}}}}};
  // The Mime decides the local name of a video: video/mp4 turns anim2 into anim2.mp4, while
  // video/webm leaves anim as it is.
  withSpots["AnimationVideoSpots"] = {{{"Id", "a1"}, {"Video", {{"Id", "anim"}, {"Mime", "video/webm"}}}},
                                      {{"Id", "a2"}, {"Video", {{"Id", "anim2"}, {"Mime", "video/mp4"}}}}};
  withSpots["AnimationSpots"] = {{{"Id", "s1"},
                                  {"Frames", {{{"LeftEyeTexture", {{"Id", "l0"}}}, {"RightEyeTexture", {{"Id", "r0"}}}}}}}};
  Touch("m1.mp3");
  auto spots = cached->UpdateWith(*Read<RemotePanoramic>(withSpots), G, U);
  // The order is part of the expectation: music, frame textures, video spots, then animation
  // videos. Textures go into a folder named after their spot, here s1.
  EXPECT_EQ(Paths(spots.FilesMissing),
            (std::vector<std::string>{G + "m1.mp3", G + "s1/l0", G + "s1/r0", G + "clip.mp4", G + "anim", G + "anim2.mp4"}));
  // Only the local name gets the extension; the URL keeps the bare content id clip.
  EXPECT_EQ(spots.FilesMissing.Items()[3].second->Url, U + "clip");

  // A matched animation spot only fetches textures it lacks; dropped frames stay.
  auto withFrames = withSpots;
  withFrames["AnimationSpots"][0]["Frames"].push_back(
      {{"LeftEyeTexture", {{"Id", "l1"}}}, {"RightEyeTexture", {{"Id", "r1"}}}});
  // With the first frame's textures on disk and a second frame added in the new record, l1 and r1
  // are all that is left to fetch for this spot.
  Touch("s1/l0");
  Touch("s1/r0");
  auto frames = Read<RemotePanoramic>(withSpots)->UpdateWith(*Read<RemotePanoramic>(withFrames), G, U);
  std::vector<std::string> animation;
  // Other elements, such as the video spots, have no file on disk either and may add entries of
  // their own, so the list is narrowed to animation spots before it is compared.
  for (auto& [key, request] : frames.FilesMissing)
    if (key->contentType == ContentType::AnimationSpot) animation.push_back(request->OutputPath);
  EXPECT_EQ(animation, (std::vector<std::string>{G + "s1/l1", G + "s1/r1"}));
  EXPECT_TRUE(frames.FilesToRemove.empty());
}

TEST_F(DiffTest, PanoTypeAndTheOnDiskCheck) {
  struct Case {
    const char* type;
    bool depth;
    ::PanoType expected;
  };
  // The type name is read without regard to case. A depthmap moves the two spherical types to
  // their depthmap variants but leaves CubeStripMonoHorizontal unchanged, and a name that is not
  // known falls back to SphericalMonoStandard.
  for (const auto& c : {Case{"sphericalstereostandard", true, ::PanoType::SphericalStereoDepthmap},
                        Case{"SphericalMonoStandard", true, ::PanoType::SphericalMonoDepthmap},
                        Case{"CubeStripMonoHorizontal", true, ::PanoType::CubeStripMonoHorizontal},
                        Case{"NoSuchType", false, ::PanoType::SphericalMonoStandard},
                        Case{"Unknown", false, ::PanoType::SphericalMonoStandard}}) {
    auto j = PanoJson("p", "p.jpg", "1");
    j["Type"] = c.type;
    if (c.depth) j["Depthmap"] = {{"Content", {{"Id", "d.png"}}}};
    EXPECT_EQ(Read<RemotePanoramic>(j)->PanoType(), c.expected) << c.type;
  }

  auto pano = Read<RemotePanoramic>(PanoJson("p1", "p1.jpg", "1"));
  std::vector<std::string> used;
  EXPECT_FALSE(pano->CheckPanoLocalContentAvailability(G, true, used)) << "no pano file";
  // With no p1.jpg present, a finished update alone must satisfy the check: it is moved to the
  // final name, text included, and then counts as the pano's file.
  Touch("up_p1.jpg", "new");
  EXPECT_TRUE(pano->CheckPanoLocalContentAvailability(G, true, used));
  EXPECT_EQ(engine::files::ReadAllText(G + "p1.jpg"), std::string("new"));
  EXPECT_FALSE(Has("up_p1.jpg"));
  // used went through both calls and is expected to hold one path, so the failed check must leave
  // nothing in it. The path is the final name, not the up_ one.
  EXPECT_EQ(used, std::vector<std::string>{G + "p1.jpg"});
}

TEST_F(DiffTest, GalleryDiffOfThumbnailFloorPlanMusicAndBranding) {
  UserInfo::Set(std::make_shared<UserInfo>());
  UserInfo::Instance()->ProfileInfo = {{"Id", "prof"}};
  auto oldJ = GalleryJson();
  oldJ["MiniMap"] = {{"Id", "fp"}, {"Content", {{"Id", "plan.jpg"}, {"Timestamp", "1"}}}};
  oldJ["Bgm"] = {{{"Id", "m1"}, {"Content", {{"Id", "m1.mp3"}, {"Timestamp", "1"}}}},
                 {{"Id", "m2"}, {"Content", {{"Id", "m2.mp3"}, {"Timestamp", "1"}}}}};
  oldJ["CustomSettings"] = {{"ContentUrl", "https://brand.example/"}, {"Warp", {{"Id", "warp1.png"}}}};
  auto newJ = oldJ;
  // The edits cover each outcome at once: thumbnail and warp image get a new id, floor plan and
  // track m1 a new timestamp, m2 is dropped and m3 is new.
  newJ["ThumbnailContent"]["Id"] = "thumb2.jpg";
  newJ["MiniMap"]["Content"]["Timestamp"] = "2";
  newJ["Bgm"] = {{{"Id", "m1"}, {"Content", {{"Id", "m1.mp3"}, {"Timestamp", "2"}}}},
                 {{"Id", "m3"}, {"Content", {{"Id", "m3.mp3"}, {"Timestamp", "1"}}}}};
  newJ["CustomSettings"]["Warp"]["Id"] = "warp2.png";
  Touch("thumb2.jpg");
  // With p1.jpg on disk the unchanged pano adds nothing to the lists below.
  Touch("p1.jpg");
  auto cached = Read<RemoteGallery>(oldJ);
  auto r = cached->UpdateWith(Read<RemoteGallery>(newJ), parent);
  EXPECT_FALSE(r.ThumbnailDownloadRequest) << "the new thumbnail is already there";
  // A changed timestamp gives an up_ file even though neither plan.jpg nor m1.mp3 was ever created
  // here; the diff goes by the records for these.
  EXPECT_EQ(Paths(r.FilesToUpdate), (std::vector<std::string>{G + "up_plan.jpg", G + "up_m1.mp3"}));
  EXPECT_EQ(Paths(r.FilesMissing), (std::vector<std::string>{G + "m3.mp3", G + "warp2.png"}));
  EXPECT_EQ(r.FilesMissing.Items()[1].second->Url, "https://brand.example/prof/g1/warp2.png");
  // Old files are listed where the id changed or the element is gone. plan.jpg and m1.mp3 are not
  // among them, since their names stay in use and the update replaces them.
  EXPECT_EQ(Paths(r.FilesToRemove), (std::vector<std::string>{G + "thumb.jpg", G + "m2.mp3", G + "warp1.png"}));
  EXPECT_EQ(r.FilesToUpdate.Items()[1].first->contentType, ContentType::Bgm);

  // Same thumbnail id, new timestamp: fetched to its final name; a lost floor plan goes.
  auto again = oldJ;
  again["ThumbnailContent"]["Timestamp"] = "t2";
  again.erase("MiniMap");
  // oldJ is read again, so nothing the first UpdateWith may have done to its record can influence
  // this result.
  auto r2 = Read<RemoteGallery>(oldJ)->UpdateWith(Read<RemoteGallery>(again), parent);
  ASSERT_TRUE(r2.ThumbnailDownloadRequest);
  EXPECT_EQ(r2.ThumbnailDownloadRequest->OutputPath, G + "thumb.jpg");
  EXPECT_EQ(Paths(r2.FilesToRemove), std::vector<std::string>{G + "plan.jpg"});
}

TEST_F(DiffTest, ARemovalSparesAFileAnotherElementStillNames) {
  auto oldJ = GalleryJson();
  oldJ["Panos"].push_back(PanoJson("p2", "shared.jpg", "1"));
  oldJ["Panos"].push_back(PanoJson("p3", "shared.jpg", "1"));
  // p2 and p3 share one file and only p2 is dropped. Judged alone, p2 would put shared.jpg on the
  // removal list and p3 would lose its image, so a removal has to be weighed against every element
  // of the new record.
  auto newJ = GalleryJson();
  newJ["Panos"].push_back(PanoJson("p3", "shared.jpg", "1"));
  auto r = Read<RemoteGallery>(oldJ)->UpdateWith(Read<RemoteGallery>(newJ), parent);
  EXPECT_TRUE(r.FilesToRemove.empty()) << Paths(r.FilesToRemove).size();
}

TEST_F(DiffTest, HostileIdsNameNoFileAndKeepTheGalleryIncomplete) {
  testsupport::LogCapture log;
  auto j = GalleryJson();
  // Joined to the gallery folder, these ids would lead out of it. They must yield no request, and
  // the valid p1 next to them must still be listed.
  j["Panos"].push_back(PanoJson("p2", "../../escape.jpg", "1"));
  j["Panos"].push_back(PanoJson("p3", "..", "1"));
  auto g = Read<RemoteGallery>(j);
  auto list = g->GetDownloadList(parent);
  EXPECT_EQ(Paths(list.FilesMissing), std::vector<std::string>{G + "p1.jpg"});
  // At least one warning for each of the two rejected ids; a lower bound leaves room for an id
  // being looked at more than once.
  EXPECT_GE(log.Count(engine::LogLevel::Warning), 2);
  Touch("thumb.jpg");
  Touch("p1.jpg");
  // Everything with a usable name is on disk by now, so the negative result comes from p2 and p3
  // alone: an element whose id gives no file name counts as missing and is not skipped.
  EXPECT_FALSE(g->CheckGalleryLocalContentAvailability(parent, true, true));
  // Here the record with the odd ids is the cached one and both panos are dropped, so the removal
  // list is the place where their names could turn up.
  auto removal = Read<RemoteGallery>(j)->UpdateWith(Read<RemoteGallery>(GalleryJson()), parent);
  for (auto& path : Paths(removal.FilesToRemove)) EXPECT_EQ(path.find(".."), std::string::npos) << path;

  // The gallery id is a folder name too. When it is rejected the whole gallery yields nothing, not
  // even a request for its ordinary p1.jpg.
  auto hostileGallery = GalleryJson("../g1");
  EXPECT_TRUE(Read<RemoteGallery>(hostileGallery)->GetDownloadList(parent).FilesMissing.empty());
  EXPECT_FALSE(Read<RemoteGallery>(hostileGallery)->CheckGalleryLocalContentAvailability(parent, true, true));
  EXPECT_TRUE(Has("p1.jpg")) << "nothing was cleaned up through the hostile id";
}

TEST_F(DiffTest, TheOnDiskCheckTellsRequiredFromOptionalAndCleansStrays) {
  auto j = GalleryJson();
  // m1.mp3, warp.png and logo.png are never created, so the successful check further down shows
  // that music and branding do not hold a gallery back.
  j["Bgm"] = {{{"Id", "m1"}, {"ContentId", "m1.mp3"}, {"Content", {{"Id", "m1.mp3"}}}}};
  j["CustomSettings"] = {{"Warp", {{"Id", "warp.png"}}}, {"Logo", {{"Id", "logo.png"}}}};
  j["Panos"][0]["InfoSpots"] = {{{"Id", "i1"}, {"Title", "t"}}};
  auto g = Read<RemoteGallery>(j);
  Touch("thumb.jpg");
  Touch("stray.jpg");
  Touch("i1_photo.jpg");  // the info spot's cached image
  EXPECT_FALSE(g->CheckGalleryLocalContentAvailability(parent, true, true)) << "the pano file is required";
  EXPECT_TRUE(Has("stray.jpg")) << "a failed check cleans nothing";
  // The rename has to come before the cleanup. Taken for a stray, up_p1.jpg would be deleted
  // together with the only copy of the pano.
  Touch("up_p1.jpg");
  EXPECT_TRUE(g->CheckGalleryLocalContentAvailability(parent, true, true)) << "music and icons are optional";
  EXPECT_TRUE(Has("p1.jpg"));
  EXPECT_FALSE(Has("up_p1.jpg"));
  EXPECT_FALSE(Has("stray.jpg"));
  // The info spot has no Content in the record, yet its cached image must survive; stray.jpg
  // differs in that no element accounts for it.
  EXPECT_TRUE(Has("i1_photo.jpg"));
  EXPECT_TRUE(Has("thumb.jpg"));
}

TEST_F(DiffTest, LoadGalleryBuildsFromTheCacheOrAnEmptyGallery) {
  auto j = GalleryJson();
  // The id v1 with the Mime video/mp4 is looked up as v1.mp4, the name that is created further
  // down.
  j["Videos"] = {{{"Id", "v1"}, {"Name", "v"}, {"Content", {{"Id", "v1"}, {"Mime", "video/mp4"}, {"Timestamp", "1"}}}}};
  j["Bgm"] = {{{"Id", "m1"}, {"ContentId", "m1.mp3"}, {"Content", {{"Id", "m1.mp3"}}}},
              {{"Id", "m2"}, {"ContentId", "m2.mp3"}, {"Content", {{"Id", "m2.mp3"}}}}};
  j["MiniMap"] = {{"Id", "fp"}, {"Content", {{"Id", "plan.jpg"}}}};
  auto record = Read<RemoteGallery>(j);
  Touch("p1.jpg");
  Touch("plan.jpg");
  Touch("m1.mp3");
  // A gallery comes back even when required files are missing, with no panoramics in it, so the
  // status tells how far the download got: None without a thumbnail, Incomplete with one,
  // Downloaded once the pano and the video are there too.
  auto empty = CachedContentLoader::LoadGallery(*record, parent);
  EXPECT_TRUE(empty->Panoramics.empty()) << "the video is missing";
  EXPECT_EQ(empty->DownloadStatus, Pano::DownloadStatus::None) << "not even its thumbnail is there";
  Touch("thumb.jpg");
  EXPECT_EQ(CachedContentLoader::LoadGallery(*record, parent)->DownloadStatus, Pano::DownloadStatus::Incomplete)
      << "begun: the thumbnail arrived, files are missing";

  Touch("v1.mp4");
  auto full = CachedContentLoader::LoadGallery(*record, parent);
  ASSERT_EQ(full->Panoramics.size(), 2u);
  EXPECT_EQ(full->Panoramics[0]->Id(), "p1");
  // Videos become panoramics as well and follow the panos.
  EXPECT_EQ(full->Panoramics[1]->Id(), "v1");
  EXPECT_EQ(full->DownloadStatus, Pano::DownloadStatus::Downloaded);
  EXPECT_EQ(full->Source, Pano::ViewableSource::RemoteWebPortal);
  ASSERT_TRUE(full->MiniMap);
  EXPECT_EQ(full->BgmPlaylist.size(), 1u) << "only the track that is there";
}

TEST(RemoteProjectTree, ProjectsWithContentInPreOrderAndLinkBranding) {
  auto data = engine::json::FromText<RemoteData>(R"({
    "Projects": [{"Id": "top", "Projects": [
        {"Id": "mid", "Projects": [{"Id": "leaf", "Galleries": [{"Id": "g", "ContentUrl": "u"}]}]},
        {"Id": "empty", "Projects": [{"Id": "empty2"}]}]}],
    "Galleries": [{"Id": "g2", "CustomSettings": {"Logo": {"Id": "logo.png"}}}]})");
  // A project counts when it or a project below it has a gallery: top and mid are kept because of
  // leaf, while empty and empty2 have none between them and are left out. Parents come before
  // their children.
  auto projects = Items(data.Projects)[0]->GetAllProjectsWithContentInHierarchy();
  std::vector<std::string> ids;
  for (auto& p : projects) ids.push_back(p->Id);
  EXPECT_EQ(ids, (std::vector<std::string>{"top", "mid", "leaf"}));
  EXPECT_EQ(Items(data.Projects)[0]->GetAllGalleriesInHierarchy().size(), 1u);
  EXPECT_FALSE(data.GetDlinkCustomSettings()) << "the first project has no branding";
  // g2 was in the data during the first call too, so a project without branding does not fall
  // through to the galleries. Without projects, g2 supplies the logo and its id becomes tourId,
  // while SplashScreen stays unset.
  data.Projects.reset();
  auto splash = data.GetDlinkCustomSettings();
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->tourId, "g2");
  EXPECT_EQ(splash->Logo->Id, "logo.png");
  EXPECT_FALSE(splash->SplashScreen);
}
