// Panos made from pictures on the device: picked pictures with EXIF warps, thumbnails from
// the thumbnail plug-in, the local pano list and the headset detector.
#include <algorithm>

#include "ContentManagerFixture.h"
#include "engine/Platform.h"
#include "support/LogCapture.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/android/HeadsetDetector.h"
#include "records/SceneObject/Warp.h"
#include "viewer/local/LocalPanoList.h"
#include "viewer/local/PanoThumbnailManager.h"
#include "viewer/local/PanoValidator.h"
#include "viewer/local/CardboardOffWindow.h"
#include "analytics/KafkaAPI.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/platform/Android.h"
#include "engine/platform/PhotoPicker.h"
#include "input/InputManagement/InputManager.h"

namespace cmtest {
namespace {

namespace fs = std::filesystem;

// Follows one pick from the photo picker through to the viewed pano. The picture carries two
// warps, but only P002 has a file beside it, so one warp gets a destination and the other keeps
// its id alone.
TEST_F(ContentManagerTest, APickedPictureWithExifWarpsBecomesAPanoLinkedToThePicturesBesideIt) {
  const std::string room = dir_ / "pics/room.jpeg";
  engine::files::CreateDirectories(dir_ / "pics");
  fs::copy_file(Fixture("images/exif-warps.jpg"), room);
  // The neighbour has to be on disk before the pick, as destinations are looked up while the pano
  // is made.
  fs::copy_file(Fixture("images/forest.jpg"), dir_ / "pics/P002.jpeg");
  engine::platform::PhotoPicker::Deliver(room);  // a drop, or the script's "pick"
  ASSERT_TRUE(StepUntil([&] { return Shows("room.jpeg"); }));
  auto pano = std::dynamic_pointer_cast<Pano>(manager_->ViewedPano);
  ASSERT_TRUE(pano && pano->Warps);
  ASSERT_EQ(pano->Warps->size(), 2u);
  EXPECT_EQ((*pano->Warps)[0]->DestinationId, "P002");
  EXPECT_EQ(pano->PanoType, PanoType::SphericalStereoStandard);  // a square picture
  EXPECT_EQ(pano->Source, ViewableSource::LocalStorage);
  ASSERT_TRUE(pano->Thumbnail());
  EXPECT_TRUE(engine::files::FileExists(pano->Thumbnail()->FilePath));
  // The warp holds its destination weakly and the library keeps the pano alive. The id in the EXIF
  // is the bare name "P002", while the pano's own id is the file name with its extension,
  // "P002.jpeg".
  auto destination = (*pano->Warps)[0]->DestinationPanoramic.lock();
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(destination->Id(), "P002.jpeg");
  EXPECT_EQ((*pano->Warps)[1]->DestinationPanoramic.lock(), nullptr);  // no P001.jpeg
  // Picking it again only shows it; picking its neighbour selects the pano made already.
  engine::platform::PhotoPicker::Deliver(room);
  Step(2);
  // Two panos: the room and the neighbour made for its warp. A second pick that built a new pano
  // would raise the count to 3.
  EXPECT_EQ(manager_->MainLibrary->Panos().Count(), 2);
  engine::platform::PhotoPicker::Deliver(dir_ / "pics/P002.jpeg");
  EXPECT_TRUE(StepUntil([&] { return Shows("P002.jpeg"); }));
  EXPECT_EQ(manager_->MainLibrary->Panos().Count(), 2);
}

// The decoder goes by the picture's type: a PNG opens as a PNG, and a ".jpg" (any case) is
// a JPEG whose EXIF warps are read.
TEST_F(ContentManagerTest, APickedPngOpensAndAJpgPictureKeepsItsExifWarps) {
  engine::files::CreateDirectories(dir_ / "pics");
  fs::copy_file(Fixture("images/mars.png"), dir_ / "pics/mars.png");
  fs::copy_file(Fixture("images/exif-room.jpg"), dir_ / "pics/room.JPG");
  fs::copy_file(Fixture("images/forest.jpg"), dir_ / "pics/hall.jpeg");
  engine::platform::PhotoPicker::Deliver(dir_ / "pics/mars.png");
  ASSERT_TRUE(StepUntil([&] { return Shows("mars.png"); }));
  auto png = std::dynamic_pointer_cast<Pano>(manager_->ViewedPano);
  ASSERT_TRUE(png && png->Image());
  EXPECT_EQ(png->Image()->Mime, "image/png");
  EXPECT_EQ(png->PanoType, PanoType::SphericalMonoStandard);  // 2:1

  engine::platform::PhotoPicker::Deliver(dir_ / "pics/room.JPG");
  ASSERT_TRUE(StepUntil([&] { return Shows("room.JPG"); }));
  auto jpg = std::dynamic_pointer_cast<Pano>(manager_->ViewedPano);
  ASSERT_TRUE(jpg && jpg->Image() && jpg->Warps);
  EXPECT_EQ(jpg->Image()->Mime, "image/jpeg");
  ASSERT_EQ(jpg->Warps->size(), 1u);
  EXPECT_EQ((*jpg->Warps)[0]->DestinationId, "hall");
  auto hall = (*jpg->Warps)[0]->DestinationPanoramic.lock();
  // The warp names "hall" with no extension, and the neighbour is found as hall.jpeg although the
  // room itself ends in .JPG: the lookup is not tied to the extension of the picture that holds
  // the warp.
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->Id(), "hall.jpeg");

  // Case is ignored and a name without an extension counts as JPEG. GIF gets its own type here
  // although the image picker does not pass such a file on.
  for (auto [path, mime] : {std::pair{"a.jpg", "image/jpeg"}, {"a.JPEG", "image/jpeg"}, {"a.PNG", "image/png"},
                            {"noextension", "image/jpeg"}, {"a.gif", "image/gif"}})
    EXPECT_EQ(LocalPanoHelper::MimeFromPath(path), mime) << path;
}

// Destination ids come from the picture's metadata, so they must be bare file names. Each id below
// would leave the folder or names no file in it: a parent path, an absolute path, a backslash and
// the parent folder itself.
TEST_F(ContentManagerTest, ExifDestinationsNeverLeaveThePicturesFolder) {
  engine::files::CreateDirectories(dir_ / "pics/inner");
  const std::string room = dir_ / "pics/inner/room.jpeg";
  fs::copy_file(Fixture("images/forest.jpg"), room);
  // A real picture lies one level up, so "../secret" would find something if it were followed;
  // without this file the test would pass for the wrong reason.
  fs::copy_file(Fixture("images/forest.jpg"), dir_ / "pics/secret.jpeg");
  auto pano = RuntimePanoCreator::Instance()->Create(room, false, false);
  ASSERT_NE(pano, nullptr);
  for (const char* id : {"../secret", "/etc/passwd", "a\\b", ".."}) {
    auto warp = std::make_shared<Warp>();
    warp->DestinationId = id;
    pano->Warps->push_back(warp);
  }
  RuntimePanoCreator::FillLocalPanoWarpDestination(pano, dir_ / "pics/inner/", manager_->MainLibrary->Panos());
  EXPECT_FALSE(LocalPanoHelper::IsBareFileName("../secret"));
  EXPECT_TRUE(LocalPanoHelper::IsBareFileName("P002"));
  manager_->CreateOrLoadPano(room);
  Step(2);
  // A pano's id is its file name with the extension, so the picture from the parent folder would
  // appear in the library as "secret.jpeg".
  for (auto& p : manager_->MainLibrary->Panos().Items()) EXPECT_NE(p->Id(), "secret.jpeg");
}

TEST_F(ContentManagerTest, OnlyJpegAndPngPicturesArePassedOn) {
  int picked = 0, cancelled = 0;
  ImagePicker::E_OnImagePicked += [&](const std::string&) { ++picked; };
  ImagePicker::E_OnCancelled += [&] { ++cancelled; };
  // None of these files is ever created: the choice rests on the extension alone, in either case.
  // Three names raise the picked event, and the GIF raises the cancelled one, so whoever waits for
  // a pick still gets an answer.
  for (const char* name : {"a.JPG", "b.jpeg", "c.png"}) ImagePicker::Instance()->OnImagePicked(dir_ / name);
  ImagePicker::Instance()->OnImagePicked(dir_ / "d.gif");
  EXPECT_EQ(picked, 3);
  EXPECT_EQ(cancelled, 1);
}

// Needs no scene, only the parser. The text is a success flag, the input path and the
// width-to-height ratio, split by bars: 2 gives a mono sphere, 1 a stereo sphere and 6 a
// horizontal cube strip. On failure the third field is a message, so "cannot read" must not be
// parsed as a number. A flag such as "yes" counts as failure and leaves the type Unknown even with
// a ratio of 2.
TEST(ThumbnailResult, FieldsGiveSuccessAndPanoType) {
  struct Case {
    const char* text;
    bool success;
    PanoType type;
  };
  for (auto c : {Case{"True|/p.jpg|2.0", true, PanoType::SphericalMonoStandard},
                 Case{"True|/p.jpg|1", true, PanoType::SphericalStereoStandard},
                 Case{"true|/p.jpg|6", true, PanoType::CubeStripMonoHorizontal},
                 Case{"False|/p.jpg|cannot read", false, PanoType::Unknown},
                 Case{"yes|/p.jpg|2", false, PanoType::Unknown}}) {
    auto out = ThumbnailPlugin::OutputParams::Parse(c.text);
    EXPECT_EQ(out.IsOperationSuccessful, c.success) << c.text;
    EXPECT_EQ(out.PanoType, c.type) << c.text;
    EXPECT_EQ(out.InputImagePath, "/p.jpg");
  }
  // A missing field or, on success, a ratio that is no number throws instead of giving a
  // half-filled result. OnAsyncThumbnailOperationFinished has to turn that into a failed answer,
  // which a later test checks.
  EXPECT_THROW(ThumbnailPlugin::OutputParams::Parse("True|/p.jpg"), std::invalid_argument);
  EXPECT_THROW(ThumbnailPlugin::OutputParams::Parse("True|/p.jpg|wide"), std::invalid_argument);
  // The capture must exist before the call whose log line it is to see.
  testsupport::LogCapture log;
  ThumbnailPlugin::OutputParams::Parse("True|/p.jpg|2");
  EXPECT_TRUE(log.Contains("Created pano type: SphericalMonoStandard, ratio was: 2")) << "the type by name";
}

// Both requests name the same picture but different output files. They share one pending entry,
// keyed by the picture, and its single result answers both callbacks.
TEST_F(ContentManagerTest, ASecondThumbnailRequestForAPendingPictureJoinsTheFirst) {
  int answers = 0;
  bool allSucceeded = true;
  for (int i = 0; i < 2; ++i)
    ThumbnailPlugin::CreateThumbnailAsync(ThumbnailRequest(
        Fixture("images/forest.jpg"), dir_ / ("t" + std::to_string(i) + ".jpg"),
        [&](const ThumbnailResponse& r) {
          ++answers;
          allSucceeded = allSucceeded && r.IsOperationSuccessful && r.PanoType == PanoType::SphericalMonoStandard;
        },
        256, 128, true));
  // Read before any frame is stepped, while the entry is still waiting.
  EXPECT_EQ(ThumbnailPlugin::Instance()->PendingCount(), 1u);
  ASSERT_TRUE(StepUntil([&] { return answers == 2; }));
  EXPECT_TRUE(allSucceeded);
  // Only the first request's file is decoded, since that is the one the joined work was started
  // for. It has the 256 by 128 size that was asked for.
  auto thumb = engine::image::DecodeFile(dir_ / "t0.jpg");
  ASSERT_TRUE(thumb.ok());
  EXPECT_EQ(thumb.image.width, 256);
  EXPECT_EQ(thumb.image.height, 128);
}

// The plug-in's answer is split by bars, so a bar in the path adds a field:
// "True|.../left|right.jpg|2" has four pieces, not three. The path must be put together again, or
// the ratio is read from "right.jpg" and the request is never matched.
TEST_F(ContentManagerTest, APicturePathHoldingABarStillGivesItsPano) {
  engine::files::CreateDirectories(dir_ / "pics");
  const std::string path = dir_ / "pics/left|right.jpg";
  fs::copy_file(Fixture("images/forest.jpg"), path);
  bool answered = false;
  std::shared_ptr<Pano> created;
  RuntimePanoCreator::Instance()->CreateAsync(path, [&](const std::shared_ptr<Pano>& p) {
    answered = true;
    created = p;
  });
  ASSERT_TRUE(StepUntil([&] { return answered; }, 10));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->PanoType, PanoType::SphericalMonoStandard);
  // Zero pending shows that the result found its own request, rather than the request ending some
  // other way and leaving an entry behind.
  EXPECT_EQ(ThumbnailPlugin::Instance()->PendingCount(), 0u);
}

// Two ways for a request to go wrong: an answer that cannot be parsed, and no answer at all. In
// both, each waiting callback must be called once with a failure, or the pano being made would
// wait for ever.
TEST_F(ContentManagerTest, AThumbnailResultThatCannotBeReadOrNeverComesEndsItsRequestsWithAFailure) {
  // The plug-in answers through the test: never on its own.
  engine::android::JavaBridge::RegisterStaticMethod(AndroidThumbnailPlugin::JavaClass, "CreateThumbnailAsync",
                                                    [](const std::vector<engine::android::JavaValue>&) {
                                                      return engine::android::JavaValue{};
                                                    });
  std::vector<std::string> answers;
  // Asks twice for one picture, so each picture has two callbacks on one entry. The callback
  // copies the name, because it runs long after ask has returned and its argument is gone; answers
  // is captured by reference and outlives the steps below.
  auto ask = [&](const std::string& picture) {
    for (int i = 0; i < 2; ++i)
      ThumbnailPlugin::CreateThumbnailAsync(ThumbnailRequest(
          picture, dir_ / "t.jpg",
          [&answers, picture](const ThumbnailResponse& r) {
            answers.push_back(picture + (r.IsOperationSuccessful ? " ok" : " failed"));
          },
          256, 128, true));
  };
  ask("/p|q.jpg");
  ask("/p.jpg");
  // The ratio "wide" cannot be read, yet the path still identifies the picture. Both requests for
  // "/p|q.jpg" fail, and those for "/p.jpg" go on waiting.
  ThumbnailPlugin::Instance()->OnAsyncThumbnailOperationFinished("True|/p|q.jpg|wide");
  EXPECT_EQ(answers, (std::vector<std::string>{"/p|q.jpg failed", "/p|q.jpg failed"}));
  ThumbnailPlugin::Instance()->OnAsyncThumbnailOperationFinished("True|/elsewhere.jpg|2");
  EXPECT_EQ(answers.size(), 2u) << "a result for no pending picture answers nothing";

  answers.clear();
  // The limit is shortened while the requests are already waiting, and it applies to them too.
  // After 30 frames, 0.5 s, nothing has been answered; after 70 frames, about 1.17 s, the second
  // is over and both fail.
  ThumbnailPlugin::Instance()->resultTimeoutSeconds = 1;
  Step(30);
  EXPECT_TRUE(answers.empty());
  Step(40);
  EXPECT_EQ(answers, (std::vector<std::string>{"/p.jpg failed", "/p.jpg failed"}));
  EXPECT_EQ(ThumbnailPlugin::Instance()->PendingCount(), 0u);
}

// Three files test the clean-up: one that a pano uses, one that none uses, and one in a subfolder.
// No pano uses the last one either, so it stays only because the clean-up does not go into
// subfolders.
TEST_F(ContentManagerTest, UnusedThumbnailsAreDeletedButSubFoldersStay) {
  auto pano = MakePano("p", Fixture("images/forest.jpg"));
  ASSERT_TRUE(PanoThumbnailManager::TryCreateThumbnail(*pano));
  const std::string kept = pano->Thumbnail()->FilePath;
  // A fresh path in the thumbnail folder that no pano refers to, which makes the file written
  // there stale.
  const std::string stale = PanoThumbnailManager::GetNewThumbnailPath();
  ASSERT_TRUE(engine::files::WriteAllText(stale, "old"));
  ASSERT_TRUE(engine::files::CreateDirectories(Varnok::Directories::THUMBNAILS() + "Predefined"));
  ASSERT_TRUE(engine::files::WriteAllText(Varnok::Directories::THUMBNAILS() + "Predefined/x.jpg", "x"));
  // The panos given are the whole set to keep: a thumbnail in the folder itself that belongs to
  // none of them is deleted, so a caller must pass every pano still in use.
  PanoThumbnailManager::RemoveUnusedThumbnails({pano});
  EXPECT_TRUE(engine::files::FileExists(kept));
  EXPECT_FALSE(engine::files::FileExists(stale));
  EXPECT_TRUE(engine::files::FileExists(Varnok::Directories::THUMBNAILS() + "Predefined/x.jpg"));
}

TEST_F(ContentManagerTest, TheLocalPanoListDropsDeletedPicturesAndKeepsLandingAngles) {
  engine::files::CreateDirectories(dir_ / "pics");
  fs::copy_file(Fixture("images/forest.jpg"), dir_ / "pics/keep.jpeg");
  fs::copy_file(Fixture("images/forest.jpg"), dir_ / "pics/gone.jpeg");
  auto keep = RuntimePanoCreator::Instance()->Create(dir_ / "pics/keep.jpeg", false, false);
  auto gone = RuntimePanoCreator::Instance()->Create(dir_ / "pics/gone.jpeg", false, false);
  ASSERT_TRUE(keep && gone);
  // Set before saving, so the angle has to survive the trip through the JSON file.
  keep->SetLandingAngle(33.0);
  // Saved while both pictures exist and before one is deleted. The list on disk then names a
  // missing file, which is the state the loader must clear up.
  LocalPanoLoader().SavePanos({keep, gone});
  fs::remove(dir_ / "pics/gone.jpeg");
  // The path is noted now because the file it names should be gone after the load.
  const std::string goneThumb = gone->Thumbnail()->FilePath;
  std::vector<std::string> loaded;
  // Subscribed before the load so that no event is missed; only the pano whose picture still
  // exists may be announced.
  ContentLoader::E_OnSingleContentLoaded += [&](const auto& c) { loaded.push_back(c->Id()); };
  // The start-up sequence ran when the manager started; the list is read again.
  static_cast<LocalPanoLoader*>(PanoLoader::Loader())->LoadCachedPanos();
  ASSERT_TRUE(StepUntil([&] { return Shows("keep.jpeg"); }));
  EXPECT_EQ(loaded, std::vector<std::string>{"keep.jpeg"});
  EXPECT_FALSE(engine::files::FileExists(goneThumb));
  // The list is read back from disk: dropping the pano in memory alone would bring the dead entry
  // back at the next start.
  auto text = engine::files::ReadAllText(LocalPanoLoader::PanoListJSONPath());
  ASSERT_TRUE(text);
  auto list = LocalPanoList::FromJson(engine::json::Json::parse(*text));
  ASSERT_EQ(list.Panos.size(), 1u);
  EXPECT_TRUE(list.Panos[0]->IsAngleSet);
  EXPECT_FLOAT_EQ(list.Panos[0]->PanoLandingAngle, 33);
  auto shown = manager_->MainLibrary->GetElement("keep.jpeg");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Source, ViewableSource::LocalStorage);
}

// A picture that cannot be reached is not the same as one that was deleted. With the storage
// missing or unreadable, the list and the thumbnails must stay, or taking the card out once would
// lose them for good.
TEST_F(ContentManagerTest, UnreadableOrAbsentSharedStorageLeavesTheListAsItIs) {
  struct Case {
    const char* storage;
    bool cardOut;  // else its folder cannot be read (a link to itself)
  };
  // The storage root belongs to the process, so it is kept here and put back after the loop.
  const std::string root = engine::platform::SharedStorageRoot();
  for (const Case& c : {Case{"unreadable", false}, Case{"card out", true}}) {
    SCOPED_TRACE(c.storage);
    const std::string card = dir_ / (std::string("card-") + (c.cardOut ? "out" : "loop"));
    engine::platform::SetSharedStorageRoot(card + "/");
    // In the card-out case the picture lies in a folder below the card, and the whole card is then
    // removed. In the other case it lies directly in the folder that becomes the link.
    const std::string folder = c.cardOut ? card + "/DCIM" : card;
    engine::files::CreateDirectories(folder);
    fs::copy_file(Fixture("images/forest.jpg"), folder + "/p.jpeg");
    auto pano = RuntimePanoCreator::Instance()->Create(folder + "/p.jpeg", false, false);
    ASSERT_NE(pano, nullptr);
    LocalPanoLoader().SavePanos({pano});
    const auto before = engine::files::ReadAllText(LocalPanoLoader::PanoListJSONPath());
    const std::string thumbnail = pano->Thumbnail()->FilePath;
    fs::remove_all(card);
    // A link to itself makes every path through it fail with an error other than "not found",
    // which is how an unreadable folder looks to the file checks.
    if (!c.cardOut) fs::create_directory_symlink(card, card);
    EXPECT_EQ(PanoValidator::CheckImages(pano->Images), PanoValidator::Files::Unreadable);
    static_cast<LocalPanoLoader*>(PanoLoader::Loader())->LoadCachedPanos();
    Step(5);
    // The saved text must be identical, not merely list the same pano. The pano is also kept out
    // of the library, so it is neither shown nor forgotten.
    EXPECT_EQ(engine::files::ReadAllText(LocalPanoLoader::PanoListJSONPath()), before);
    EXPECT_TRUE(engine::files::FileExists(thumbnail));
    EXPECT_EQ(manager_->MainLibrary->GetElement("p.jpeg"), nullptr);
  }
  engine::platform::SetSharedStorageRoot(root);
}

// The Daydream model's loader: the pictures of the download folder that the list lacks
// become panos, saved to the list and linked to each other by name, once.
TEST_F(ContentManagerTest, TheDaydreamLoaderMakesPanosOfTheDownloadFolderOnce) {
  const std::string root = engine::platform::SharedStorageRoot();
  engine::platform::SetSharedStorageRoot(dir_ / "sdcard/");
  // What one load reported. The optional tells a load that has not finished from one that finished
  // with no panos.
  struct Run {
    std::vector<std::string> raised;
    std::optional<std::vector<std::shared_ptr<Pano>>> all;
  };
  // Connects both events before starting, then steps until the final one arrives. The handlers
  // refer to the caller's Run, which therefore has to outlive the loader's work.
  auto load = [&](Run& run) {
    auto loader = std::make_shared<LocalPanoLoaderGVR>();
    loader->E_OnPanoLoaded += [&](const std::shared_ptr<Pano>& p) { run.raised.push_back(p->Name()); };
    loader->E_OnLocalPanosLoaded += [&](const std::vector<std::shared_ptr<Pano>>& panos) { run.all = panos; };
    loader->LoadPanos();
    EXPECT_TRUE(StepUntil([&] { return run.all.has_value(); }));
    return loader;
  };
  // The settings model is shared by the process. It is replaced by a fresh one, whose flag is off
  // until the test turns it on, and restored at the end.
  const auto savedSettings = Varnok::AppSettings::Instance()->_currentModel;
  auto settings = std::make_shared<Varnok::AppSettingsModel>();
  Varnok::AppSettings::Instance()->_currentModel = settings;
  Run forbidden;  // the app settings forbid local content: nothing is scanned
  // Even a forbidden load must raise its final event, since load expects it; a caller waiting for
  // the panos would otherwise hang. The folder is not created either.
  load(forbidden);
  EXPECT_FALSE(fs::exists(dir_ / "sdcard/Download"));
  settings->CanLoadLocalContent = true;
  Run empty;
  load(empty);  // no folder yet: it is made, and yields nothing
  EXPECT_TRUE(fs::is_directory(dir_ / "sdcard/Download"));
  EXPECT_TRUE(empty.raised.empty());

  fs::copy_file(Fixture("images/exif-room.jpg"), dir_ / "sdcard/Download/room.jpg");  // a warp to "hall"
  fs::copy_file(Fixture("images/forest.jpg"), dir_ / "sdcard/Download/hall.jpeg");
  // Not a picture, so it must yield no pano: the counts below stay at 2 with three files in the
  // folder.
  ASSERT_TRUE(engine::files::WriteAllText(dir_ / "sdcard/Download/notes.txt", "not a picture"));
  Run first;
  load(first);
  // Sorted because the order in which the panos are raised is not part of what is tested.
  std::sort(first.raised.begin(), first.raised.end());
  EXPECT_EQ(first.raised, (std::vector<std::string>{"hall", "room"}));
  ASSERT_TRUE(first.all && first.all->size() == 2u);
  // Looked up by name, which here has no extension: room.jpg is "room", the form in which warps
  // name their destinations.
  auto room = LocalPanoLoaderGVR::GetPanoByName("room", *first.all);
  ASSERT_TRUE(room && room->Warps && room->Warps->size() == 1u);
  auto hall = (*room->Warps)[0]->DestinationPanoramic.lock();
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->Name(), "hall");
  auto list = LocalPanoList::FromJson(engine::json::Json::parse(*engine::files::ReadAllText(LocalPanoLoader::PanoListJSONPath())));
  EXPECT_EQ(list.Panos.size(), 2u);

  // The next start takes both from the list and makes none again.
  Run again;
  load(again);
  // Both panos are raised again, this time from the list. The list still has 2 entries; scanning
  // the folder without comparing it with the list would make it 4.
  EXPECT_EQ(again.raised.size(), 2u);
  list = LocalPanoList::FromJson(engine::json::Json::parse(*engine::files::ReadAllText(LocalPanoLoader::PanoListJSONPath())));
  EXPECT_EQ(list.Panos.size(), 2u);
  engine::platform::SetSharedStorageRoot(root);
  Varnok::AppSettings::Instance()->_currentModel = savedSettings;
}

// Before the picker in phone VR mode: the notice window for its time with the HUD taking no
// input, then the picker; placed in flat mode the window hides itself.
TEST_F(ContentManagerTest, TheCardboardNoticeShowsForItsTimeThenThePickerOpens) {
  using Varnok::InputManagement::InputManager;
  auto flat = engine::Object::Create("FlatNotice");
  flat->AddComponent<Varnok::CardboardOffWindow>();
  // The window decides in its first frame, made here before VR mode is switched on, and hides its
  // own object.
  Step();
  EXPECT_FALSE(flat->activeSelf());

  // A static flag, so it is switched off again at the end for the tests that follow.
  InputManager::CBD_VRMode = true;
  auto o = engine::Object::Create("CardboardOffWindow");
  auto animator = o->AddComponent<engine::ui::Animator>();
  auto window = o->AddComponent<Varnok::CardboardOffWindow>();
  Step();
  EXPECT_TRUE(o->activeSelf());
  auto picker = ImagePicker::Instance();
  picker->CardboardOffWindow = window;
  picker->CardboardOffWindowDuration = 1;
  picker->_hudCanvasGroup = engine::Object::Create("Hud")->AddComponent<engine::ui::CanvasGroup>();
  // Setting up the scene may already have queued records, so only the growth is compared.
  const size_t queued = Varnok::KafkaAPI::Queued().size();
  // Driven as a coroutine, so it moves on only with the steps below: the first frame opens the
  // window and blocks the HUD, and the picker follows once the duration has passed.
  picker->StartCoroutine(picker->ShowCardboardOffMessage());
  Step();
  EXPECT_TRUE(animator->IsTriggerSet("Open"));
  EXPECT_FALSE(picker->_hudCanvasGroup->interactable);
  EXPECT_FALSE(engine::platform::PhotoPicker::IsOpen());
  Step(30);  // half of its second
  EXPECT_FALSE(engine::platform::PhotoPicker::IsOpen());
  // Waits for the condition rather than counting frames, since the picker need not open in the
  // exact frame in which the second ends.
  EXPECT_TRUE(StepUntil([] { return engine::platform::PhotoPicker::IsOpen(); }, 10));
  EXPECT_TRUE(animator->IsTriggerSet("Close"));
  // The picker's own start: its record.
  const auto records = Varnok::KafkaAPI::Queued();
  // One record more than before: the notice adds none of its own, and the picker's start is logged
  // once.
  ASSERT_EQ(records.size(), queued + 1);
  EXPECT_EQ(records.back()->event_name, "LocalPanoPickerStart");
  InputManager::CBD_VRMode = false;
}

TEST_F(ContentManagerTest, TheHeadsetStateFollowsTheDetector) {
  auto detector = Varnok::HeadsetDetector::Instance();
  int plugged = 0, unplugged = 0;
  detector->E_HeadsetPlugged += [&] { ++plugged; };
  detector->E_HeadsetUnplugged += [&] { ++unplugged; };
  native::android::SetHeadsetPlugged(1);
  Step(50);  // more than one poll of 0.7 s
  EXPECT_TRUE(detector->IsHeadsetPlugged());
  native::android::SetHeadsetPlugged(0);
  Step(50);
  EXPECT_FALSE(detector->IsHeadsetPlugged());
  // One event for each change of state, not one for each poll that finds the same state.
  EXPECT_EQ(plugged, 1);
  EXPECT_EQ(unplugged, 1);
  native::android::SetHeadsetPlugged(-1);
}

}  // namespace
}  // namespace cmtest
