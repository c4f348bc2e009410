// The fixture document read into the records, and the cache records written back.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "records/Remote/RemoteData.h"
#include "support/GalleryFixture.h"
#include "support/TempDir.h"

namespace {

// Reads one fixture document before each test, then checks the records it gave and the text they
// are written back to. SetUp turns galleries.json into data and takes from it a table through
// which the tests reach galleries by id. Written texts are compared whole with other fixture
// files, so a change of key order, indentation or number format shows up; ReadFixture drops one
// final newline from a file for that comparison. A file that cannot be opened gives an empty text.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(testsupport::FixturePath("gallery/" + name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

using testsupport::AllGalleries;
using testsupport::GalleryTable;

// GoogleTest makes a new object for each test, so a test may change the records without touching
// the next one.
class GalleryDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    data = engine::json::FromText<RemoteData>(ReadFixture("galleries.json"));
    galleries = AllGalleries(data);
  }
  // at() throws for an unknown gallery or index, which fails the test instead of reading past the
  // end.
  std::shared_ptr<RemotePanoramic> PanoOf(const std::string& gallery, size_t i) { return Items(galleries.at(gallery)->Panos).at(i); }
  RemoteData data;
  GalleryTable galleries;
};

TEST_F(GalleryDocument, ReadsTheTreeWithOwnersAndParents) {
  EXPECT_EQ(data.StatusCode, 200);
  ASSERT_TRUE(data.UserInfo());
  EXPECT_EQ(data.UserInfo()->Name, "tour.owner");
  ASSERT_EQ(galleries.size(), 4u);
  // "UserInfo" follows "Galleries": both top-level galleries carry it; project galleries never do.
  EXPECT_EQ(galleries["gal-main"]->Owner, data.UserInfo());
  EXPECT_EQ(galleries["gal-video"]->Owner, data.UserInfo());
  EXPECT_FALSE(galleries["gal-depth"]->Owner);

  auto& project = Items(data.Projects).at(0);
  auto& sub = Items(project->Projects()).at(0);
  EXPECT_EQ(galleries["gal-depth"]->ParentId, "proj-1");
  EXPECT_EQ(sub->ParentId, "proj-1");
  // The sub-project lists its galleries before its "Id": they are stamped with the empty id,
  // over the gallery's own "ParentId".
  EXPECT_EQ(sub->Id, "proj-1a");
  EXPECT_EQ(galleries["gal-sub"]->ParentId, "");

  auto& main = *galleries["gal-main"];
  EXPECT_EQ(main.GallerySpaceType, SpaceType::PublicSpace);
  EXPECT_EQ(main.GalleryFadeStyle, FadeStyle::CrossFade);
  EXPECT_EQ(main.ForcedFollowMode, FollowMode::FreeRoam);
  EXPECT_EQ(galleries["gal-video"]->ForcedFollowMode, FollowMode::TourOnly);
  EXPECT_EQ(galleries["gal-depth"]->GallerySpaceType, SpaceType::GroupSpace);  // "1"
  EXPECT_FALSE(galleries["gal-sub"]->ForcedFollowMode);
  EXPECT_EQ(Items(main.Bgm).at(0)->LoopCount, -1);
  EXPECT_FALSE(galleries["gal-video"]->Panos);  // JSON null: no list
  EXPECT_FALSE(main.isInvalid());
  EXPECT_FALSE(galleries["gal-video"]->isInvalid());  // videos only
  EXPECT_EQ(main.ToString(), "Id: gal-main Name: Old Town ThumbId: gal-main_thumb.jpg Size: 12.5");
}

TEST_F(GalleryDocument, ReadsPanosAndTheirElements) {
  auto sms = PanoOf("gal-main", 0);
  EXPECT_EQ(sms->Content.Id, "pano-sms-v2.jpg");  // "ContentId" after "Content"
  EXPECT_EQ(sms->Content.OrigId, "orig-sms");
  // Too large for 32 bits, so the date has to be held in 64.
  EXPECT_EQ(sms->Content.LastUpdateDate, 1709373600000);
  EXPECT_EQ(sms->PanoFadeStyle, FadeStyle::ToBlack);
  EXPECT_TRUE(sms->IsAngleSet);  // "IsAngleSet": false, then "LandingAngle": 30
  EXPECT_FLOAT_EQ(sms->PanoLandingAngle, 30);
  EXPECT_FALSE(PanoOf("gal-main", 1)->IsAngleSet);  // "LandingAngle": 90, then "IsAngleSet": false
  EXPECT_EQ(PanoOf("gal-main", 2)->Content.Timestamp, "p-t3b");
  EXPECT_EQ(PanoOf("gal-main", 2)->PanoLandingAngle, 12.3f);

  auto& warps = Items(sms->Warps);
  ASSERT_EQ(warps.size(), 3u);
  EXPECT_EQ(warps[0].WarpDestinationType, WarpDestinationType::Pano);
  EXPECT_TRUE(warps[0].IsAngleSet);
  // Compared as a double: a value merely widened from float would come back as about 12.3000002
  // and fail.
  EXPECT_DOUBLE_EQ(*warps[0].LandingAngle(), 12.3);
  EXPECT_EQ(warps[1].WarpDestinationType, WarpDestinationType::Floorplan);
  EXPECT_FALSE(warps[1].IsAngleSet);
  EXPECT_EQ(warps[2].WarpDestinationType, WarpDestinationType::Cave);
  EXPECT_EQ(warps[0].ToString(),
            "Name: To the church Long(X): 90.5 Lat(Y): -10.25 Radius: 1 Size: 1 DestinatioId: pano-sss DestinationType: Pano");

  std::vector<MediaSpotType> spotTypes;
  for (auto& m : Items(sms->MediaSpots)) spotTypes.push_back(m->SpotType);
  // The whole list is compared in order, so a spot of unknown type has to keep its place and not
  // be dropped.
  EXPECT_EQ(spotTypes, (std::vector<MediaSpotType>{MediaSpotType::IMAGE, MediaSpotType::VIDEO, MediaSpotType::SOUND,
                                               MediaSpotType::UNKNOWN}));
  EXPECT_TRUE(Items(sms->VideoSpots).at(0)->Icon);
  EXPECT_FALSE(Items(sms->VideoSpots).at(1)->Icon);
  EXPECT_EQ(Items(Items(sms->AnimationSpots).at(0)->Frames).size(), 2u);
  EXPECT_EQ(Items(sms->AnimationVideoSpots).at(0)->ToString(), "Id: [pigeons]\nLat: [-2.5]\nLon: [120]\nMime: [video/mp4]");

  auto& spot = *Items(sms->TransparentSpots).at(0);
  EXPECT_EQ(spot.DestinationType, WarpDestinationType::Pano);
  EXPECT_EQ(Items(spot.Points).size(), 3u);
  auto& pub = *Items(sms->TransparentPublicSpots).at(0);
  EXPECT_TRUE(pub.IsPublicSpot());
  EXPECT_EQ(pub.DestinationType, WarpDestinationType::Video);
  EXPECT_EQ(pub.LandingAngle, 45.5f);
  EXPECT_FLOAT_EQ(pub.GetScaleFactor(), 2 * 2.014f);
  auto depth = PanoOf("gal-depth", 0);
  EXPECT_TRUE(Items(depth->DepthmapTransparentSpots).at(0)->IsDepthmapSpot());
  EXPECT_EQ(*depth->Depthmap->AppSettings->MaxDisplacement, 0.75f);
  EXPECT_FALSE(PanoOf("gal-depth", 1)->Depthmap->AppSettings->MinDisplacement);

  // Every pano type appears; the type text is carried as written (any case).
  std::set<PanoType> types9;
  for (auto& [id, g] : galleries)
    for (auto* list : {&g->Panos, &g->Videos})
      for (auto& p : Items(*list)) {
        auto t = engine::json::ParseEnum<PanoType>(p->Type, true);
        ASSERT_TRUE(t) << p->Type;
        // The set keeps distinct types, so repeated ones do not help to reach nine.
        types9.insert(*t);
      }
  EXPECT_EQ(types9.size(), 9u);
  EXPECT_EQ(PanoOf("gal-main", 2)->Type, "cubeStripMonoHorizontal");

  auto& videos = Items(galleries["gal-video"]->Videos);
  EXPECT_EQ(videos[0]->Settings->Loop, false);
  EXPECT_EQ(videos[0]->Settings->Destination, "pano-sms");
  EXPECT_EQ(videos[1]->Settings->Delay, 0);
  // No destination is kept apart from an empty text, which is what settings without the key get.
  EXPECT_FALSE(videos[1]->Settings->Destination);

  auto& plan = *galleries["gal-main"]->MiniMap;
  EXPECT_EQ(Items(plan.Warps).at(0).DestinationId, "pano-sms");
  EXPECT_EQ(Items(plan.InfoSpots).at(0).Title, "Reception");
  EXPECT_EQ(Items(plan.MediaSpots).at(0)->SpotType, MediaSpotType::IMAGE);
}

TEST_F(GalleryDocument, WritesTheCacheRecordsAsTheRulesSay) {
  const std::string outdated = ReadFixture("outdatedGalleries.json");
  EXPECT_EQ(engine::json::ToText(galleries, 2), outdated);
  // Read back, the written records give the same text: written-only keys are not read.
  EXPECT_EQ(engine::json::ToText(engine::json::FromText<GalleryTable>(outdated), 2), outdated);

  auto& branding = Items(data.Projects).at(0)->CustomSettings;
  ASSERT_TRUE(branding);
  EXPECT_EQ(engine::json::ToText(*branding, 2), ReadFixture("profileInfo.json"));

  std::vector<DepthmapSettingsOverrideInfo> overrides;
  for (auto& [id, g] : galleries)
    for (auto& p : Items(g->Panos))
      if (p->Depthmap) overrides.emplace_back(id, p->Id, p->Depthmap->AppSettings);
  EXPECT_EQ(engine::json::ToText(overrides, 2), ReadFixture("depthOverride.json"));
  auto again = engine::json::FromText<std::vector<DepthmapSettingsOverrideInfo>>(ReadFixture("depthOverride.json"));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].panoId, "depth-stereo");
  EXPECT_EQ(again[1].settings->Scale, 2.0f);

  // The edge cases of the writing rules, spelled out: an absent branding file has no key,
  // a video spot without icon is written with "Icon": null.
  auto mainBrand = engine::json::Json::parse(engine::json::ToText(*galleries["gal-main"]->CustomSettings));
  EXPECT_FALSE(mainBrand.contains("Logo"));
  EXPECT_TRUE(mainBrand.contains("Warp"));
  auto spot = engine::json::Json::parse(engine::json::ToText(*Items(PanoOf("gal-main", 0)->VideoSpots).at(1)));
  // The key is tested before its value, because a lookup with [] can itself yield null for a key
  // that is absent, and the next line would then pass for the wrong reason.
  ASSERT_TRUE(spot.contains("Icon"));
  EXPECT_TRUE(spot["Icon"].is_null());
}

// Clone gives the new branding its own file records but hands on the same viewer settings, so a
// change to those through either one reaches both.
TEST_F(GalleryDocument, CloneCopiesFilesAndSharesViewerSettings) {
  auto& branding = Items(data.Projects).at(0)->CustomSettings;
  auto copy = branding->Clone();
  EXPECT_NE(copy, branding);
  EXPECT_EQ(copy->ViewerSettings, branding->ViewerSettings);
  // Changed through the copy to prove that the two do not share the file record; if the pointer
  // alone were copied, the original would read other.png as well.
  copy->Logo->Id = "other.png";
  EXPECT_EQ(branding->Logo->Id, "logo.png");
}

}  // namespace
