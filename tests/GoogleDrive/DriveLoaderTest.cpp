/*
 * Runs the Google Drive content loader against a local drive server and checks the three places
 * where a run leaves its result: the events it raises, the pictures in the output directory and
 * the records in panoList.json. A test first puts files on the server and hands out a token, then
 * builds a loader, which reads the cached list, and steps the engine until the loader reports that
 * it has finished. The loaders of one test share one output directory, so a second loader starts
 * from what the first one stored. Ids come from the server, so expected values are looked up by
 * title.
 */
#include "DriveFixture.h"

#include <set>

#include "engine/image/Codec.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"

namespace drivetest {
namespace {

using Varnok::Pano::Pano;

// What one run reported through the loader's events. A null entry in panos means the loader
// delivered content that is not a Pano.
struct LoaderRun {
  std::vector<std::shared_ptr<Pano>> panos;
  int failed = 0;
  bool finished = false;
};

class DriveLoaderTest : public DriveTest {
 protected:
  // Lies under the fixture's temp, which is a base member and therefore already built when this
  // initializer runs.
  std::string output = temp / "gdrive";

  std::shared_ptr<GoogleDriveContentLoader> NewLoader() {
    auto loader = std::make_shared<GoogleDriveContentLoader>();
    // The directory has to be set before the cached list is loaded, because panoList.json is read
    // from it.
    loader->SetOutputDirectory(output);
    loader->LoadCachedPanoList();
    return loader;
  }

  LoaderRun RunLoader(const std::shared_ptr<GoogleDriveContentLoader>& loader) {
    // The handlers stay subscribed after this function returns, and some tests keep using the
    // loader, so they share ownership of the result; a captured reference to a local would dangle.
    auto run = std::make_shared<LoaderRun>();
    loader->E_OnSingleContentLoaded += [run](std::shared_ptr<Varnok::Pano::ViewableContent> c) {
      run->panos.push_back(std::dynamic_pointer_cast<Pano>(c));
    };
    loader->E_OnPanoDownloadFailed += [run] { ++run->failed; };
    loader->E_OnFinished += [run] { run->finished = true; };
    loader->GetDriveFileListAndRunDownload();
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. On a timeout the failure is recorded and the partial result is still
    // returned.
    EXPECT_TRUE(StepUntil([&] { return run->finished; }));
    return *run;
  }

  // Two of the four files should become panos; the other two each break one condition, the file
  // type or the folder.
  void FillFolder() {
    PutFile("#Brannix/city.jpg", "images/city-512.jpg");
    PutFile("#Brannix/courtyard.jpg", "images/courtyard-512.jpg");
    PutFile("#Brannix/mars.png", "images/mars.png");  // not a JPEG
    PutFile("elsewhere.jpg", "images/city-512.jpg");  // not in the folder
  }

  nlohmann::json CachedList() const {
    // A missing file becomes the JSON value null, so the caller's is_array or size check fails
    // cleanly instead of the parser throwing on empty text.
    return nlohmann::json::parse(engine::files::ReadAllText(output + "/panoList.json").value_or("null"));
  }
};

TEST_F(DriveLoaderTest, FolderPicturesBecomePanosKeptInTheCachedList) {
  StartServer();
  FillFolder();
  GiveToken("token-A", "");
  auto run = RunLoader(NewLoader());

  ASSERT_EQ(run.panos.size(), 2u);
  EXPECT_EQ(run.failed, 0);
  // Compared as sets, since the order in which new downloads arrive is not part of what is checked
  // here.
  std::set<std::string> ids, names;
  for (const auto& pano : run.panos) {
    ASSERT_NE(pano, nullptr);
    ids.insert(pano->Id());
    names.insert(pano->Name());
    EXPECT_EQ(pano->PanoSource, Varnok::Pano::PanoSource::GoogleDrive);
    EXPECT_EQ(pano->PanoType, PanoType::SphericalMonoStandard);
    ASSERT_NE(pano->Image(), nullptr);
    // The picture is stored under its drive id, not its title, which is what keeps two files with
    // the same title apart.
    EXPECT_EQ(pano->Image()->FilePath, output + "/" + pano->Id());
    // The stored picture and its thumbnail decode.
    EXPECT_TRUE(engine::image::DecodeFile(pano->Image()->FilePath).ok());
    ASSERT_NE(pano->Thumbnail(), nullptr);
    auto thumb = engine::image::DecodeFile(pano->Thumbnail()->FilePath);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb.image.width, 256);
  }
  EXPECT_EQ(ids, (std::set<std::string>{IdOf("city.jpg"), IdOf("courtyard.jpg")}));
  EXPECT_EQ(names, (std::set<std::string>{"city.jpg", "courtyard.jpg"}));

  auto list = CachedList();
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 2u);
  for (const auto& record : list) {
    EXPECT_EQ(record["Id"], record["ContentId"]);
    EXPECT_TRUE(ids.count(record["Id"].get<std::string>()));
    EXPECT_EQ(record["Type"], "SphericalMonoStandard");
    EXPECT_EQ(record["Warps"], nlohmann::json::array());
    EXPECT_FALSE(record["ThumbnailId"].get<std::string>().empty());
  }
  // The PNG and the file outside the folder are left out before any download; fetching them as
  // well would make this 4.
  EXPECT_EQ(CountRequests("GET /drive/v2/files/"), 2);  // one download each

  // With the stand-in stopped the cached list still gives the same panos.
  server.Stop();
  // The new loader fills cachedPanos from panoList.json alone, so this works with no server to
  // ask.
  auto offline = NewLoader();
  ASSERT_EQ(offline->cachedPanos.size(), 2u);
  for (const auto& record : offline->cachedPanos) {
    auto pano = offline->LoadPanoForRemote(*record);
    ASSERT_NE(pano, nullptr);
    EXPECT_TRUE(ids.count(pano->Id()));
    EXPECT_EQ(pano->Name(), record->Name);
    EXPECT_EQ(pano->PanoSource, Varnok::Pano::PanoSource::GoogleDrive);
    EXPECT_TRUE(engine::files::FileExists(pano->Thumbnail()->FilePath));
  }
  // A run without the drive ends without panos and without a toast-worthy failure.
  auto down = RunLoader(offline);
  EXPECT_TRUE(down.panos.empty());
}

TEST_F(DriveLoaderTest, CachedPanosComeFirstWithoutDownloadsAndGoneOnesAreDeleted) {
  StartServer();
  FillFolder();
  GiveToken("token-A", "");
  RunLoader(NewLoader());
  // Both ids are taken now, while the files are still on the drive; the courtyard's is needed
  // after its file has gone.
  const std::string cityId = IdOf("city.jpg"), courtyardId = IdOf("courtyard.jpg");

  // The courtyard leaves the drive, a new picture arrives.
  std::filesystem::remove(driveFolder + "/#Brannix/courtyard.jpg");
  PutFile("#Brannix/new.jpg", "images/city-512.jpg");
  server.Rescan();
  // The request count runs on from the first run, so only the difference tells what the second run
  // fetched: one download for new.jpg and none for the cached city.
  const int downloadsBefore = CountRequests("GET /drive/v2/files/");
  auto loader = NewLoader();
  auto run = RunLoader(loader);
  ASSERT_EQ(run.panos.size(), 2u);
  EXPECT_EQ(run.panos[0]->Id(), cityId);  // from the cache, first
  EXPECT_EQ(run.panos[1]->Id(), IdOf("new.jpg"));
  EXPECT_EQ(CountRequests("GET /drive/v2/files/") - downloadsBefore, 1);
  EXPECT_FALSE(engine::files::FileExists(output + "/" + courtyardId));
  EXPECT_TRUE(loader->AllPanosDownloaded());
  // The gone record stays in the list until a later load finds its picture missing.
  EXPECT_EQ(CachedList().size(), 3u);
  // Of the three records the courtyard's no longer has a picture file, so loading drops it and two
  // remain.
  EXPECT_EQ(NewLoader()->cachedPanos.size(), 2u);
}

TEST_F(DriveLoaderTest, FailedDownloadsAreCountedAndTheQueueGoesOn) {
  StartServer();
  PutFile("#Brannix/city.jpg", "images/city-512.jpg");
  PutFile("#Brannix/courtyard.jpg", "images/courtyard-512.jpg");
  PutText("#Brannix/broken.jpg", "not a picture");
  GiveToken("token-A", "");
  const std::string cityId = IdOf("city.jpg");
  // The fault is tied to the path of this one file, so the folder listing and the other downloads
  // still get normal answers.
  server.SetFault({tools::drive::Fault::Kind::Status, 500, "<html>error page</html>", "/drive/v2/files/" + cityId, -1});

  auto loader = NewLoader();
  auto run = RunLoader(loader);
  ASSERT_EQ(run.panos.size(), 1u);
  EXPECT_EQ(run.panos[0]->Name(), "courtyard.jpg");
  // Three files are listed: the city fails with status 500, broken.jpg arrives but does not
  // decode, and the courtyard succeeds. That gives two failures and one pano.
  EXPECT_EQ(run.failed, 2);  // the error page and the picture that does not decode
  EXPECT_FALSE(loader->AllPanosDownloaded());
  EXPECT_FALSE(engine::files::FileExists(output + "/" + cityId));  // no error page stored
  EXPECT_EQ(CachedList().size(), 1u);
}

TEST_F(DriveLoaderTest, SameTitlesDoNotCollideAndUnusableFoldersEndTheRun) {
  StartServer();
  PutFile("#Brannix/pano.jpg", "images/city-512.jpg");
  GiveToken("token-A", "");
  // A second upload of the same title into the folder.
  {
    // The second file goes in through the drive's own upload, because a folder on disk cannot hold
    // two files of one name while the drive can.
    GoogleDrive drive;
    Run(drive.Initialize());
    GoogleDrive::File folder;
    folder.ID = IdOf("#Brannix");
    auto bytes = engine::files::ReadAllBytes(testsupport::FixturePath("images/courtyard-512.jpg")).value();
    auto up = Run(drive.UploadFile("pano.jpg", "image/jpeg", &folder, bytes));
    ASSERT_NE(GoogleDrive::GetResult<GoogleDrive::FilePtr>(up), nullptr);
  }
  auto run = RunLoader(NewLoader());
  ASSERT_EQ(run.panos.size(), 2u);
  EXPECT_NE(run.panos[0]->Image()->FilePath, run.panos[1]->Image()->FilePath);
  EXPECT_EQ(run.panos[0]->Name(), run.panos[1]->Name());

  // No "#Brannix" folder, or nothing usable in it: the run ends at once, without toasts.
  std::filesystem::remove_all(driveFolder + "/#Brannix");
  std::filesystem::remove_all(driveFolder + "/.drive");
  PutFile("#Brannix/only.png", "images/mars.png");
  server.Rescan();
  // The output directory still holds the two panos of the earlier run, so an empty result also
  // shows that cached panos are not reported once the drive no longer lists them.
  EXPECT_TRUE(RunLoader(NewLoader()).panos.empty());
  std::filesystem::remove_all(driveFolder + "/#Brannix");
  server.Rescan();
  EXPECT_TRUE(RunLoader(NewLoader()).panos.empty());
}

}  // namespace
}  // namespace drivetest
