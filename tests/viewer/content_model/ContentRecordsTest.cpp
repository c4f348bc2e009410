// Content records built from the gallery-document fixture: kinds, pano types, folders and
// files; the refusal of hostile ids; thumbnails; pano types from picture ratios.
#include <gtest/gtest.h>

#include <cstring>

#include "ViewerContentFixture.h"
#include "records/Remote/RemoteGallery.h"
#include "records/Remote/RemoteProject.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "engine/image/Codec.h"
#include "engine/render/Texture.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoHelper.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/Project.h"
#include "viewer/content_model/RemoteConversions.h"
#include "viewer/content_model/VideoData.h"
#include "viewer/libraries/GalleryLibrary.h"
#include "viewer/content_model/PanoramicContent.h"

using namespace Varnok::Pano;

namespace {

// Each test gets its own document and an id table of its galleries. Records hold many of their
// parts through shared pointers, so copying a record still shares those parts; a test that changes
// a nested part has to copy that part first.
class ContentRecords : public viewertest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    data = Document();
    galleries = viewertest::AllGalleries(data);
  }

  // As the content service builds a gallery from the cache: panos, then videos, with the
  // gallery's cache folder, then Setup.
  std::shared_ptr<Gallery> Build(const std::string& id) {
    // An id that is not in the table throws std::out_of_range here, which fails the test at once.
    const RemoteGallery& record = *galleries.at(id);
    const std::string folder = Gallery::ContentFolder(id);
    std::vector<std::shared_ptr<PanoramicContent>> panoramics;
    for (auto& p : Items(record.Panos)) panoramics.push_back(std::make_shared<Pano>(*p, folder, true));
    for (auto& v : Items(record.Videos)) panoramics.push_back(std::make_shared<VideoPano>(*v, folder, true));
    // A gallery without a floor plan gets a null one; the thumbnail passed below is null as well.
    auto miniMap = record.MiniMap ? std::make_shared<MiniMap>(*record.MiniMap, folder) : nullptr;
    auto gallery = std::make_shared<Gallery>(record, panoramics, nullptr, miniMap);
    // Set before Setup, so that Setup runs on a gallery whose download counts as finished.
    gallery->DownloadStatus = DownloadStatus::Downloaded;
    // The tests rely on what is in place after this call: parent ids, constellations, and
    // destinations resolved within the gallery.
    gallery->Setup();
    return gallery;
  }

  // Returns null both for an unknown id and for a panoramic of another type, so callers assert the
  // result before they use it.
  template <class T>
  static std::shared_ptr<T> Find(const Gallery& gallery, const std::string& id) {
    for (auto& p : gallery.Panoramics)
      if (p->Id() == id) return std::dynamic_pointer_cast<T>(p);
    return nullptr;
  }

  RemoteData data;
  viewertest::GalleryTable galleries;
};

TEST_F(ContentRecords, PanosCarryTheirTypesAndFiles) {
  auto main = Build("gal-main");
  auto depth = Build("gal-depth");
  const std::string mainDir = Gallery::ContentFolder("gal-main");
  const std::string depthDir = Gallery::ContentFolder("gal-depth");
  struct Case {
    std::shared_ptr<Gallery> gallery;
    const char* id;
    PanoType type;
    std::string file;
    // Number of tile columns in the picture: 1 for a spherical one, 6 for the faces of a cube
    // strip, and 12 when the strip holds both eyes.
    int cols;
    std::string depthFile;  // empty: no depth map
  };
  // File names follow the content entry and not the pano id, as "pano-sms-v2.jpg" shows.
  // "pano-unk" comes out as plain spherical mono. The two depth panos expect picture and depth map
  // at the same path, so one file serves both.
  const Case cases[] = {
      {main, "pano-sms", PanoType::SphericalMonoStandard, mainDir + "pano-sms-v2.jpg", 1, ""},
      {main, "pano-sss", PanoType::SphericalStereoStandard, mainDir + "pano-sss.png", 1, ""},
      {main, "pano-cmh", PanoType::CubeStripMonoHorizontal, mainDir + "pano-cmh.jpg", 6, ""},
      {main, "pano-csh", PanoType::CubeStripStereoHorizontal, mainDir + "pano-csh.webp", 12, ""},
      {main, "pano-unk", PanoType::SphericalMonoStandard, mainDir + "pano-unk.jpg", 1, ""},
      {depth, "depth-mono", PanoType::SphericalMonoDepthmap, depthDir + "depth-mono.jpg", 1, depthDir + "depth-mono.jpg"},
      {depth, "depth-stereo", PanoType::SphericalStereoDepthmap, depthDir + "depth-stereo.jpg", 1,
       depthDir + "depth-stereo.jpg"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto pano = Find<Pano>(*c.gallery, c.id);
    // Stops at the first missing pano, because the checks below dereference it.
    ASSERT_TRUE(pano);
    EXPECT_EQ(pano->ViewableType(), ViewableType::Pano);
    EXPECT_EQ(pano->PanoType, c.type);
    ASSERT_TRUE(pano->Image());
    EXPECT_EQ(pano->Image()->FilePath, c.file);
    EXPECT_EQ(pano->Image()->FileSource, FileSource::Local);
    EXPECT_EQ(pano->Image()->TilesCols(), c.cols);
    // One texture slot per column, so a stereo strip needs 12.
    EXPECT_EQ(pano->Image()->Textures->size(), static_cast<size_t>(c.cols));
    if (c.depthFile.empty()) {
      EXPECT_FALSE(pano->Depthmaps);
      EXPECT_FALSE(pano->DepthmapContentSettings);
    } else {
      ASSERT_TRUE(pano->Depthmaps);
      ASSERT_EQ(pano->Depthmaps->size(), 1u);
      EXPECT_EQ(pano->Depthmaps->at(0)->FilePath, c.depthFile);
      ASSERT_TRUE(pano->DepthmapContentSettings);
    }
    // Panoramics of a gallery are hidden and belong to it.
    EXPECT_EQ(pano->Attribute, ContentAttribute::Hidden);
    EXPECT_EQ(pano->ParentId, c.gallery->Id());
    EXPECT_FALSE(pano->ViewObject);
    EXPECT_TRUE(pano->Constellation);
  }
  // Scale is optional in the settings, hence the second dereference.
  EXPECT_FLOAT_EQ(*Find<Pano>(*depth, "depth-mono")->DepthmapContentSettings->Scale, 1.5f);
}

TEST_F(ContentRecords, SceneElementsGetTheirFilesAndKinds) {
  auto main = Build("gal-main");
  const std::string dir = Gallery::ContentFolder("gal-main");
  auto pano = Find<Pano>(*main, "pano-sms");
  ASSERT_TRUE(pano);
  EXPECT_EQ(pano->Timestamp, "p-t1");
  EXPECT_EQ(pano->FadeStyle, FadeStyle::ToBlack);
  EXPECT_FLOAT_EQ(pano->PanoLandingAngle, 30.0f);
  EXPECT_TRUE(pano->IsAngleSet);  // "LandingAngle" comes after "IsAngleSet": the later key wins

  ASSERT_TRUE(pano->Warps);
  ASSERT_EQ(pano->Warps->size(), 3u);
  EXPECT_EQ(pano->Warps->at(0)->DestinationId, "pano-sss");
  EXPECT_TRUE(pano->Warps->at(0)->IsAngleSet);
  // Compared as floats, since 12.3 has no exact binary form.
  EXPECT_FLOAT_EQ(pano->Warps->at(0)->LandingAngle, 12.3f);
  EXPECT_EQ(pano->Warps->at(1)->WarpDestinationType, WarpDestinationType::Floorplan);
  ASSERT_TRUE(pano->InfoSpots);
  EXPECT_EQ(pano->InfoSpots->at(0)->Title, "Town hall");

  // Video and sound media spots give no image spot.
  ASSERT_EQ(pano->ImageSpots.size(), 2u);
  EXPECT_EQ(pano->ImageSpots[0]->Id, "m-1");
  EXPECT_EQ(pano->ImageSpots[0]->Image->FilePath, dir + "m-1.jpg");
  EXPECT_EQ(pano->ImageSpots[1]->Id, "m-4");

  ASSERT_EQ(pano->VideoSpots.size(), 2u);
  // The extension for the mime type is added even where the name already carries it, hence the
  // doubled ending.
  EXPECT_EQ(pano->VideoSpots[0]->_videoData->FilePath, dir + "vs-1.mp4.mp4");
  EXPECT_EQ(pano->VideoSpots[0]->_videoData->Mime, "video/mp4");

  ASSERT_EQ(pano->AnimationSpots.size(), 1u);
  auto& anim = *pano->AnimationSpots[0];
  ASSERT_EQ(anim.Frames.size(), 2u);
  // Frames lie in a subfolder named after their animation spot, so the spot's id becomes part of
  // the path just like the frame's own id.
  EXPECT_EQ(anim.Frames[1].RightEyeTexture->FilePath, dir + "an-1/flag-1-r.png");
  EXPECT_EQ(anim.AnimationSpeed, 12);

  ASSERT_EQ(pano->AnimationVideoSpots.size(), 1u);
  EXPECT_EQ(pano->AnimationVideoSpots[0]->Video->FilePath, dir + "pigeons.mp4");

  ASSERT_EQ(pano->BgmPlaylist.size(), 1u);
  EXPECT_EQ(pano->BgmPlaylist[0].FilePath, dir + "bells.ogg");
  EXPECT_EQ(pano->BgmPlaylist[0].LoopCount, 2);

  ASSERT_TRUE(pano->TransparentSpots);
  ASSERT_EQ(pano->TransparentSpots->size(), 1u);
  ASSERT_TRUE(pano->TransparentPublicSpots);
  // A list the record lacks stays null on the pano. Code that reads it directly needs a null
  // check; the constellation offers an empty list instead.
  EXPECT_FALSE(pano->DepthmapTransparentSpots);  // absent in the record

  // The gallery: music, floor plan resolved to its pano, follow mode, space.
  ASSERT_EQ(main->BgmPlaylist.size(), 0u);  // Setup does not load music; Update does
  ASSERT_TRUE(main->MiniMap);
  EXPECT_EQ(main->MiniMap->Image->FilePath, dir + "floorplan.jpg");
  EXPECT_EQ(main->MiniMap->Image->Mime, "image/jpeg");
  // The floor plan's warp holds a weak pointer to the gallery's own pano object, not to a copy.
  EXPECT_EQ(main->MiniMap->Warps.at(0)->DestinationPanoramic.lock(), pano);
  EXPECT_EQ(main->ForcedFollowMode, FollowMode::FreeRoam);
  EXPECT_EQ(main->SpaceType, SpaceType::PublicSpace);
  EXPECT_EQ(main->LandingPanoramic(), main->Panoramics.front());
}

TEST_F(ContentRecords, VideoPanosTakeTheirTypeFromTheNameAndResolveDestinations) {
  auto video = Build("gal-video");
  const std::string dir = Gallery::ContentFolder("gal-video");
  ASSERT_EQ(video->Panoramics.size(), 2u);
  auto mono = Find<VideoPano>(*video, "video-mono");
  auto bridge = Find<VideoPano>(*video, "video-stereo");
  ASSERT_TRUE(mono && bridge);
  EXPECT_EQ(mono->ViewableType(), ViewableType::VideoPano);
  EXPECT_EQ(mono->Data->FilePath, dir + "video-mono.mp4");
  // The record says stereo, the name "Bridge" does not.
  EXPECT_EQ(bridge->PanoType, PanoType::VidSphericalMono);
  // "pano-sms" is not in this gallery: the destination is dropped.
  EXPECT_EQ(mono->Settings.Destination, std::string());
  EXPECT_FALSE(mono->Settings.DestinationPanoramic.lock());
  // A looping video keeps no destination.
  EXPECT_EQ(bridge->Settings.Loop, true);
  // Forced follow mode 1 is TourOnly.
  EXPECT_EQ(video->ForcedFollowMode, FollowMode::TourOnly);

  // A copy of the record, so the name and mime changes below do not reach the document. The name
  // is the only thing that differs between the two stereo cases.
  RemotePanoramic named = *Items(galleries.at("gal-video")->Videos).at(0);
  // The names differ in case and in the underscore after the word: "tour_Stereo_01" is read as
  // stereo, "tour_stereo01" as mono.
  for (auto& [name, type] : std::vector<std::pair<std::string, PanoType>>{
           {"tour_Stereo_01", PanoType::VidSphericalStereo}, {"tour_stereo01", PanoType::VidSphericalMono}}) {
    named.Name = name;
    EXPECT_EQ(VideoPano(named, dir, true).PanoType, type) << name;
  }
  // A quicktime entry gets no extension.
  named.Content.Mime = "video/quicktime";
  EXPECT_EQ(VideoPano(named, dir, true).Data->FilePath, dir + "video-mono");
}

TEST_F(ContentRecords, VideoDestinationResolvesWithinTheGallery) {
  auto record = *galleries.at("gal-video");
  auto pano = *Items(galleries.at("gal-main")->Panos).at(0);
  // Puts the destination "pano-sms" into the video gallery, the counterpart of the previous test,
  // where it was absent and the destination was dropped.
  record.Panos = std::vector<std::shared_ptr<RemotePanoramic>>{std::make_shared<RemotePanoramic>(pano)};
  // Build reads from the table, so the changed copy has to replace the entry there.
  galleries["gal-video"] = std::make_shared<RemoteGallery>(record);
  auto gallery = Build("gal-video");
  auto mono = Find<VideoPano>(*gallery, "video-mono");
  EXPECT_EQ(mono->Settings.Destination, std::string("pano-sms"));
  // Pointer equality: the video leads to the very pano object that the gallery holds.
  EXPECT_EQ(mono->Settings.DestinationPanoramic.lock(), Find<Pano>(*gallery, "pano-sms"));
}

TEST_F(ContentRecords, ForcedCrossTourIsKeptAsTourOnly) {
  RemoteGallery record = *galleries.at("gal-main");
  record.ForcedFollowMode = FollowMode::CrossTour;
  // A forced cross-tour mode is narrowed on construction, so no gallery built from such a record
  // reports CrossTour.
  EXPECT_EQ(Gallery(record, {}, nullptr, nullptr).ForcedFollowMode, FollowMode::TourOnly);
  // An absent mode stays absent and is not turned into a default.
  record.ForcedFollowMode.reset();
  EXPECT_FALSE(Gallery(record, {}, nullptr, nullptr).ForcedFollowMode);
}

// Every file named by an id of the document stays inside its folder: a hostile id makes
// the record refuse to be built, and never yields a path.
TEST_F(ContentRecords, HostileIdsAreRefused) {
  const std::string dir = Gallery::ContentFolder("gal-main");
  const RemotePanoramic good = *Items(galleries.at("gal-main")->Panos).at(0);
  // The unchanged record has to build, otherwise the throws below could come from something other
  // than the id.
  ASSERT_NO_THROW(Pano(good, dir, true));
  using Mutation = std::function<void(RemotePanoramic&, const std::string&)>;
  // Each entry changes one place where an id of the pano record becomes part of a path. The
  // lambdas index element 0, so this pano must keep at least one spot of each kind, one frame and
  // one piece of music. A new file-bearing field belongs in this table too.
  const std::vector<std::pair<const char*, Mutation>> places = {
      {"pano file", [](RemotePanoramic& r, const std::string& id) { r.Content.Id = id; }},
      {"image spot", [](RemotePanoramic& r, const std::string& id) { (*r.MediaSpots)[0]->Content.Id = id; }},
      {"video spot", [](RemotePanoramic& r, const std::string& id) { (*r.VideoSpots)[0]->Video.Id = id; }},
      {"frames folder", [](RemotePanoramic& r, const std::string& id) { (*r.AnimationSpots)[0]->Id = id; }},
      {"frame", [](RemotePanoramic& r, const std::string& id) { (*(*r.AnimationSpots)[0]->Frames)[0].LeftEyeTexture.Id = id; }},
      {"animation video", [](RemotePanoramic& r, const std::string& id) { (*r.AnimationVideoSpots)[0]->Video.Id = id; }},
      {"music", [](RemotePanoramic& r, const std::string& id) { (*r.Bgm)[0]->ContentId = id; }},
  };
  // The explicit length 3 keeps the zero byte inside the string. Built from the bare literal it
  // would end at that byte and be the ordinary id "x".
  const std::string hostile[] = {"..", "../../etc/passwd", "a/b", "/etc/passwd", std::string("x\0y", 3), ""};
  // Seven places times six ids make 42 separate builds, and the trace names the pair that failed.
  for (auto& [place, mutate] : places) {
    for (auto& id : hostile) {
      SCOPED_TRACE(std::string(place) + " id " + id);
      // Fresh copies of the shared sub-records, so one case does not leak into the next.
      RemotePanoramic record = engine::json::FromText<RemotePanoramic>(engine::json::ToText(good));
      // The record here is rebuilt from JSON text, which gives it sub-records of its own; a plain
      // copy would write the id through to good.
      mutate(record, id);
      EXPECT_THROW(Pano(record, dir, true), engine::paths::UnsafePathError);
    }
  }
  RemotePanoramic depth = *Items(galleries.at("gal-depth")->Panos).at(0);
  // The depth entry is shared with the document, so it is replaced by a copy before its id is
  // changed.
  depth.Depthmap = std::make_shared<DepthContentInfo>(*depth.Depthmap);
  depth.Depthmap->Content.Id = "..";
  EXPECT_THROW(Pano(depth, dir, true), engine::paths::UnsafePathError);
  RemotePanoramic video = *Items(galleries.at("gal-video")->Videos).at(0);
  // Here the id sits directly in the copied record, so no deeper copy is needed.
  video.Content.Id = "../video";
  EXPECT_THROW(VideoPano(video, dir, true), engine::paths::UnsafePathError);
  RemoteMiniMap miniMap = *galleries.at("gal-main")->MiniMap;
  miniMap.Content.Id = "/etc/passwd";
  EXPECT_THROW(MiniMap(miniMap, dir), engine::paths::UnsafePathError);
  // A gallery id names a folder itself and goes through the same check, before there is a record
  // to build.
  EXPECT_THROW(Gallery::ContentFolder(".."), engine::paths::UnsafePathError);
}

// A small JPEG written into a cache folder, as the content service leaves it.
std::string WriteJpeg(const std::string& path, int width, int height) {
  // The gallery's cache folder may not exist yet in a test, and the writer needs it.
  engine::files::CreateDirectories(engine::paths::Directory(path));
  auto image = engine::image::Image::Make(width, height, 3);
  // An empty result means success. A failed write marks the test as failed but does not stop it,
  // and the path is returned either way.
  EXPECT_EQ(engine::image::WriteJpegFile(path, image), "");
  return path;
}

TEST_F(ContentRecords, GalleryUpdateSwapsTheThumbnailOnlyForAChangedFileAndRefusesHostileIds) {
  RemoteGallery record = *galleries.at("gal-main");
  const std::string dir = Gallery::ContentFolder("gal-main");
  // The two files differ in width, 8 against 4, so the sprite's size later shows which one the
  // tile displays.
  WriteJpeg(dir + record.ThumbnailContent.Id, 8, 4);
  WriteJpeg(dir + "older.jpg", 4, 4);
  // The gallery starts with "older.jpg" although its record names another picture, which is the
  // mismatch that Update has to notice.
  auto gallery = std::make_shared<Gallery>(record, std::vector<std::shared_ptr<PanoramicContent>>{},
                                           std::make_shared<Picture>(dir + "older.jpg", FileSource::Local, "image/jpeg", 1, 1),
                                           nullptr);
  gallery->DownloadStatus = DownloadStatus::Downloaded;
  gallery->Setup();
  // Setup has created the tile and loaded the thumbnail for it.
  ASSERT_TRUE(gallery->ViewObject);
  auto older = gallery->Thumbnail();
  EXPECT_EQ(older->LoadState, LoadState::Loaded);

  // Same timestamp, but the picture id ("older") differs from the entry's: swapped.
  gallery->Update(record);
  ASSERT_NE(gallery->Thumbnail(), older);
  EXPECT_EQ(gallery->Thumbnail()->FilePath, dir + record.ThumbnailContent.Id);
  EXPECT_EQ(gallery->Thumbnail()->LoadState, LoadState::Loaded);
  // The swap releases the replaced picture, so its texture does not linger. The test can still
  // look at it because it holds its own pointer.
  EXPECT_EQ(older->LoadState, LoadState::NotLoaded);
  // Width 8 is that of the new file; the older one would give 4.
  EXPECT_EQ(gallery->ViewObject->thumbnailSprite()->rect().width, 8.0f);
  // Update loads the gallery's music and floor plan.
  ASSERT_EQ(gallery->BgmPlaylist.size(), 1u);
  EXPECT_EQ(gallery->BgmPlaylist[0].FilePath, dir + "morning.mp3");
  ASSERT_TRUE(gallery->MiniMap);
  // The gallery was built with no panoramics, so these five were made by Update from the record.
  EXPECT_EQ(gallery->Panoramics.size(), 5u);

  // A hostile thumbnail id is no file: nothing is swapped, nothing thrown.
  auto current = gallery->Thumbnail();
  // Followed literally, this path leads back to the existing thumbnail in the same folder. The
  // file being present therefore cannot decide the case; the form of the id does.
  record.ThumbnailContent.Id = "../" + std::string("gal-main") + "/" + record.ThumbnailContent.Id;
  // A new timestamp would call for a swap, so an unchanged thumbnail shows that the id was
  // refused.
  record.ThumbnailContent.Timestamp = "changed";
  // Update differs from the constructors here: they throw on such an id, while Update carries on
  // with the thumbnail it has.
  EXPECT_NO_THROW(gallery->Update(record));
  EXPECT_EQ(gallery->Thumbnail(), current);

  // A changed name alone reconfigures the tile.
  record.Name = "New Town";
  gallery->Update(record);
  // The record still carries the refused thumbnail id, and the new name reaches the label all the
  // same.
  EXPECT_EQ(gallery->ViewObject->NameLabel->text, "New Town");
}

TEST_F(ContentRecords, LibraryUpdateLocksTheTileUntilDownloadedAndMarksTheGalleryInView) {
  GalleryLibrary library;
  auto gallery = Build("gal-main");
  library.Add(gallery);
  // Collects the id for each update event, so both the number and the order of the events can be
  // checked.
  std::vector<std::string> updated;
  library.E_OnGalleryUpdated += [&](const std::shared_ptr<Gallery>& g) { updated.push_back(g->Id()); };
  auto tile = gallery->ViewObject;
  ASSERT_TRUE(tile);

  std::shared_ptr<Gallery> selected = gallery;
  std::vector<std::string> reloaded;
  // The hooks capture local variables by reference and are static, so they have to be cleared
  // before the test ends.
  ContentManagerLink::SelectedGallery = [&] { return selected; };
  ContentManagerLink::ReloadGalleryIcons = [&](const std::shared_ptr<Gallery>& g) { reloaded.push_back(g->Id()); };

  // The second argument says whether the content is downloaded. With false the gallery turns
  // incomplete, and its tile is locked, not clickable and drawn as disabled.
  EXPECT_TRUE(library.Update(*galleries.at("gal-main"), false));
  EXPECT_EQ(gallery->DownloadStatus, DownloadStatus::Incomplete);
  EXPECT_EQ(tile->Locks(), ViewableLocks::ContentDownloadStatus);
  EXPECT_FALSE(tile->Button->interactable);
  EXPECT_TRUE(tile->Animator->IsTriggerSet("Disabled"));
  // The updated gallery is also the selected one, so it is marked as changed while in view and its
  // icons are reloaded.
  EXPECT_TRUE(gallery->GalleryUpdatedWhenInView);
  EXPECT_EQ(reloaded, (std::vector<std::string>{"gal-main"}));

  // With nothing selected, the next update finds no gallery in view and the mark ends up false.
  selected = nullptr;
  EXPECT_TRUE(library.Update(*galleries.at("gal-main"), true));
  EXPECT_EQ(tile->Locks(), ViewableLocks::Unlocked);
  EXPECT_TRUE(tile->Button->interactable);
  EXPECT_TRUE(tile->Animator->IsTriggerSet("Normal"));
  EXPECT_FALSE(gallery->GalleryUpdatedWhenInView);
  // This gallery was never added, so the update reports false and raises no event; the list below
  // holds just the two earlier ones.
  EXPECT_FALSE(library.Update(*galleries.at("gal-video"), true));
  EXPECT_EQ(updated, (std::vector<std::string>{"gal-main", "gal-main"}));
  ContentManagerLink::SelectedGallery = nullptr;
  ContentManagerLink::ReloadGalleryIcons = nullptr;
}

TEST_F(ContentRecords, FloorPlans) {
  // A floor plan record without warps or info spots; both lists must come out empty, ready to
  // iterate.
  RemoteMiniMap bare;
  bare.Id = "fp";
  bare.Content.Id = "plan.png";
  bare.Content.Mime = "image/png";
  MiniMap miniMap(bare, Gallery::ContentFolder("g"));
  EXPECT_TRUE(miniMap.Warps.empty());
  EXPECT_TRUE(miniMap.InfoSpots.empty());
  // The record says image/png, yet the picture is given image/jpeg. The mime type of the picture
  // is not taken from this record.
  EXPECT_EQ(miniMap.Image->Mime, "image/jpeg");

  RemotePanoramic record;
  // The name is matched without regard to case but with its extension: "FLOORPLAN.JPG" counts and
  // "floorPlan.png" does not.
  for (auto& [name, legacy] : std::vector<std::pair<std::string, bool>>{
           {"floorPlan.jpg", true}, {"FLOORPLAN.JPG", true}, {"floorPlan.png", false}}) {
    record.Name = name;
    EXPECT_EQ(FloorPlan::IsPanoFloorPlan(record), legacy) << name;
    // A pano built from the record must give the same answer as the record itself.
    EXPECT_EQ(FloorPlan::IsPanoFloorPlan(Pano(record, false)), legacy) << name;
  }
}

TEST_F(ContentRecords, SwapWithoutAThumbnailDoesNothing) {
  RemoteGallery record = *galleries.at("gal-main");
  const std::string dir = Gallery::ContentFolder("gal-main");
  WriteJpeg(dir + "new.jpg", 4, 4);
  auto gallery = std::make_shared<Gallery>(record, std::vector<std::shared_ptr<PanoramicContent>>{}, nullptr, nullptr);
  bool swapped = false;
  // The new picture exists on disk, so the missing current thumbnail is the sole reason for doing
  // nothing.
  gallery->SwapThumbnail(std::make_shared<Picture>(dir + "new.jpg", FileSource::Local, "image/jpeg", 1, 1),
                         [&] { swapped = true; });
  EXPECT_FALSE(gallery->Thumbnail());
  // The callback is not run in this case, so a caller must not wait for it.
  EXPECT_FALSE(swapped);
}

// Dismiss releases the thumbnail whatever the content is, predefined or not.
TEST_F(ContentRecords, DismissReleasesTheThumbnailOfEveryKind) {
  const std::string dir = Gallery::ContentFolder("gal-main");
  const std::string file = WriteJpeg(dir + "thumb.jpg", 4, 2);
  // Each call makes a new Picture of the same file, so the load state of one content does not
  // carry over to the next.
  auto thumb = [&] { return std::make_shared<Picture>(file, FileSource::Local, "image/jpeg", 1, 1); };
  RemoteGallery gallery = *galleries.at("gal-main");
  auto project = std::make_shared<RemoteProject>(*Items(data.Projects).at(0));
  const RemotePanoramic& panoRecord = *Items(gallery.Panos).at(0);
  const RemotePanoramic& videoRecord = *Items(galleries.at("gal-video")->Videos).at(0);
  // Covers the content kinds, with panos built both ways through the last constructor argument.
  std::vector<std::shared_ptr<ViewableContent>> contents = {
      std::make_shared<Gallery>(gallery, std::vector<std::shared_ptr<PanoramicContent>>{}, thumb(), nullptr),
      std::make_shared<Project>(project, thumb()),
      std::make_shared<Pano>(panoRecord, dir, false),
      std::make_shared<Pano>(panoRecord, dir, true),
      std::make_shared<VideoPano>(videoRecord, dir, false),
  };
  for (auto& content : contents) {
    SCOPED_TRACE(content->ToString());
    // Replaces whatever thumbnail the content came with, so all five start from the same unloaded
    // picture.
    content->SetThumbnail(thumb());
    content->LoadThumbnail();
    // The picture must be loaded first, or finding it not loaded after Dismiss would prove
    // nothing.
    ASSERT_EQ(content->Thumbnail()->LoadState, LoadState::Loaded);
    content->Dismiss();
    // Dismiss keeps the Picture object attached and gives up its texture.
    EXPECT_EQ(content->Thumbnail()->LoadState, LoadState::NotLoaded);
    EXPECT_FALSE(content->Thumbnail()->Texture());
  }
}

TEST_F(ContentRecords, ProjectGalleryChanges) {
  auto record = std::make_shared<RemoteProject>(*Items(data.Projects).at(0));
  // Builds a fresh project record for each call, so the old and the new state do not share a
  // gallery list. The galleries carry nothing but an id, which is what the comparison goes by.
  auto withGalleries = [&](std::vector<std::string> ids) {
    auto copy = std::make_shared<RemoteProject>(*record);
    std::vector<std::shared_ptr<RemoteGallery>> list;
    for (auto& id : ids) {
      auto g = std::make_shared<RemoteGallery>();
      g->Id = id;
      list.push_back(g);
    }
    copy->SetGalleries(list);
    return copy;
  };
  Project project(withGalleries({"a", "b"}), nullptr);
  EXPECT_TRUE(project.IsPredefined());
  auto changes = project.Update(withGalleries({"b", "c"}));
  // From {a, b} to {b, c}: a is gone and maps to false, c is new and maps to true, and b, present
  // in both, is not reported.
  EXPECT_EQ(changes, (std::map<std::string, bool>{{"a", false}, {"c", true}}));
  // The project now holds the new record, with its galleries b and c.
  EXPECT_EQ(project.projectDTO->Galleries()->size(), 2u);
}

TEST(PanoTypes, PictureRatiosMatchNearlyExactly) {
  struct Case {
    float ratio;
    PanoType type;
  };
  // A ratio that matches none of the four known shapes gives spherical mono, the same result as
  // 2.0. The near misses fix how tight the match is: 4096/4095 is about 1.00024, and 12 * (1 +
  // 2e-6) is about 12.000024, and both already fall through.
  const Case cases[] = {
      {2.0f, PanoType::SphericalMonoStandard},      {1.0f, PanoType::SphericalStereoStandard},
      {6.0f, PanoType::CubeStripMonoHorizontal},    {12.0f, PanoType::CubeStripStereoHorizontal},
      {1.5f, PanoType::SphericalMonoStandard},      {0.9995f, PanoType::SphericalMonoStandard},
      {4096.0f / 4095.0f, PanoType::SphericalMonoStandard}, {12.0f * (1 + 2e-6f), PanoType::SphericalMonoStandard},
  };
  for (auto& c : cases) EXPECT_EQ(PanoHelper::GetPanoTypeBasedOnImageRatio(c.ratio), c.type) << c.ratio;

  engine::render::Texture2D square(4096, 4096, engine::render::TextureFormat::RGB24, false);
  engine::render::Texture2D almost(4096, 4095, engine::render::TextureFormat::RGB24, false);
  // 600 / 100 = 6, the ratio of a mono cube strip.
  engine::render::Texture2D strip(600, 100, engine::render::TextureFormat::RGB24, false);
  EXPECT_EQ(PanoHelper::GetPanoTypeBasedOnTexture(&square), PanoType::SphericalStereoStandard);
  EXPECT_EQ(PanoHelper::GetPanoTypeBasedOnTexture(&almost), PanoType::SphericalMonoStandard);
  EXPECT_EQ(PanoHelper::GetPanoTypeBasedOnTexture(&strip), PanoType::CubeStripMonoHorizontal);
  // There is no ratio to take from a null texture, so the call throws and does not fall back to a
  // type.
  EXPECT_THROW(PanoHelper::GetPanoTypeBasedOnTexture(nullptr), std::invalid_argument);
  // The integer quotient: 4096 x 4095 is 1.
  EXPECT_EQ(Utils::GetPanoType(almost), PanoType::SphericalStereoStandard);
  // The quotient 6 gives mono here, while PanoHelper above reads the same texture as a cube strip.
  // The two functions are not interchangeable.
  EXPECT_EQ(Utils::GetPanoType(strip), PanoType::SphericalMonoStandard);
}

TEST(PanoTypes, RecordTypeTextWithDepthMaps) {
  // One record serves all the cases, so the loop writes both its type and its depth map each time.
  RemotePanoramic record;
  struct Case {
    const char* text;
    bool depth;
    PanoType type;
  };
  // The text is read without regard to case, and unknown words become spherical mono. A depth map
  // turns the spherical types into their depth variants but leaves the cube strip as it is.
  const Case cases[] = {
      {"SphericalStereoStandard", true, PanoType::SphericalStereoDepthmap},
      {"sphericalmonostandard", true, PanoType::SphericalMonoDepthmap},
      {"SphericalStereoStandard", false, PanoType::SphericalStereoStandard},
      {"Unknown", false, PanoType::SphericalMonoStandard},
      {"Panorama", false, PanoType::SphericalMonoStandard},
      {"CUBESTRIPSTEREOHORIZONTAL", true, PanoType::CubeStripStereoHorizontal},
  };
  for (auto& c : cases) {
    record.Type = c.text;
    // Setting null explicitly removes the depth map left by the case before.
    record.Depthmap = c.depth ? std::make_shared<DepthContentInfo>() : nullptr;
    EXPECT_EQ(RemoteConversions::PanoTypeOf(record), c.type) << c.text;
  }
}

}  // namespace
