// The portal's tours on screen, end to end: build/bin/viewer, headless, against a local
// portal in this process serving a copy of the sample tour, on a fresh data folder. The
// tour is synchronised once, shown as a tile, opened, kept offline, updated and removed;
// links open it or say it is gone; a branded account shows its splash and watermark.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/image/Codec.h"
#include "portal/PortalServer.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

namespace {

using test_support::BinaryDir;
using test_support::Spawn;

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The files under a folder, relative, with their sizes.
std::map<std::string, uintmax_t> Listing(const std::string& folder) {
  std::map<std::string, uintmax_t> out;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return out;
  for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
    if (e.is_regular_file()) out[std::filesystem::relative(e.path(), folder).string()] = e.file_size();
  return out;
}

using engine::image::Image;

Image ReadPicture(const std::string& path) {
  auto decoded = engine::image::DecodeFile(path);
  return decoded ? decoded.image : Image{};
}

// Mean absolute difference per channel over a rectangle of two pictures of one size.
double MeanDifference(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n)
      for (int c = 0; c < 3; ++c) sum += std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c]));
  return n ? sum / (3.0 * n) : 0;
}

class TourRunTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string data = temp / "data", assets = temp / "assets", tour = temp / "tour";
  std::string cache = data + "/Remote/";  // the anonymous user's galleries
  std::unique_ptr<tools::portal::PortalServer> portal;
  int port = 0;
  int runs = 0;
  std::string lastLog;

  void SetUp() override {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour", tour,
                          std::filesystem::copy_options::recursive);
    StartPortal();
    auto path = assets + "/Settings/AppSettings.json";
    auto settings = nlohmann::json::parse(engine::files::ReadAllText(path).value());
    settings["GatewayUrl"] = portal->BaseUrl();
    ASSERT_TRUE(engine::files::WriteAllText(path, settings.dump()));
    // The analytics question was answered before: the runs go straight to the sign-in.
    ASSERT_TRUE(engine::files::CreateDirectories(data));
    ASSERT_TRUE(engine::files::WriteAllBytes(data + "/analyticsConsent", {1}));
  }
  void TearDown() override {
    if (portal) portal->Stop();
  }

  // On the same port as before, so the viewer's settings keep pointing at it.
  void StartPortal() {
    portal = std::make_unique<tools::portal::PortalServer>(tour);
    ASSERT_TRUE(portal->Start(port)) << "port " << port;
    port = portal->Port();
  }

  // Runs the viewer to its end; its log is kept in lastLog.
  int RunViewer(const std::string& script, int frames, const std::vector<std::string>& extra = {},
                const std::string& screenshot = {}) {
    const std::string scriptFile = temp / ("script" + std::to_string(runs) + ".txt");
    const std::string logFile = temp / ("viewer" + std::to_string(runs) + ".log");
    ++runs;
    EXPECT_TRUE(engine::files::WriteAllText(scriptFile, script));
    // Verbose: the scene loads are debug lines.
    std::vector<std::string> args{BinaryDir() + "/bin/viewer", "--headless", "--verbose", "--size", "270x480",
                                  "--frames", std::to_string(frames), "--fixed-dt", "0.0166667", "--data-dir", data,
                                  "--assets", assets, "--storage-dir", data + "/sdcard", "--script", scriptFile};
    if (!screenshot.empty()) args.insert(args.end(), {"--screenshot", screenshot});
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = Spawn(args, logFile);
    EXPECT_GT(pid, 0);
    const int code = pid > 0 ? Wait(pid) : -1;
    lastLog = engine::files::ReadAllText(logFile).value_or("");
    // Whatever the tour showed, its pictures left the GPU with their owners.
    EXPECT_FALSE(Has(lastLog, "never released")) << lastLog;
    return code;
  }

  // Answered fetches of the tour's files, per file.
  std::map<std::string, int> ContentFetches() const {
    std::map<std::string, int> out;
    for (const auto& r : portal->Requests())
      if (r.method == "GET" && r.path.rfind("/content/", 0) == 0 && r.path.find("/tutorial/") == std::string::npos)
        ++out[r.path.substr(9)];
    return out;
  }
  int Passes() const {
    int n = 0;
    for (const auto& r : portal->Requests()) n += r.method == "GET" && r.path == "/galleries";
    return n;
  }
};

// The first start skips the sign-in and the tutorial; the synchronised tour's tile is there
// within 20 s, and opening it shows its landing pano.
const char* kOpenTour =
    "7.0 click SkipButton\n"
    "12.0 click TutorialSkipButton\n"
    "12.0 key R\n"
    // The tour's tile is the fifth: four pages on.
    "19.0 click PageForwardButton\n20.2 click PageForwardButton\n"
    "21.4 click PageForwardButton\n22.6 click PageForwardButton\n"
    "23.8 click Tile_city-walk\n"
    "24.8 click VRNoButton\n";

TEST_F(TourRunTest, TheTourIsSynchronisedOnceShownAsATileAndOpened) {
  const std::string shot = temp / "opened.png";
  // 10 passes 5 s apart after the first at about 8 s.
  ASSERT_EQ(RunViewer(kOpenTour, 60 * 62, {}, shot), 0) << lastLog;
  EXPECT_TRUE(Has(lastLog, "script: click Tile_city-walk")) << "the tile was not there by 24 s\n" << lastLog;
  EXPECT_TRUE(Has(lastLog, "Viewing pano p-city")) << lastLog;
  EXPECT_GE(Passes(), 10);
  // Every file of the tour once, however many passes (the showcase's too, whose animation
  // frames both eyes share).
  const auto fetched = ContentFetches();
  for (const char* file : {"city-walk/city.jpg", "city-walk/interior.jpg", "city-walk/thumb.jpg", "outdoors/courtyard.jpg",
                           "outdoors/sunset.jpg", "outdoors/thumb.jpg", "showcase/a-rings/frame0.png"})
    EXPECT_EQ(fetched.count(file), 1u) << file << " never fetched";
  for (const auto& [file, times] : fetched) EXPECT_EQ(times, 1) << file << " fetched " << times << " times";

  // What the screen showed: the bundled landing pano (photographed with R), then the city.
  std::vector<std::string> photos;
  for (auto& e : std::filesystem::recursive_directory_iterator(data))
    if (e.path().extension() == ".jpg" && e.path().string().find("Screenshots") != std::string::npos)
      photos.push_back(e.path().string());
  ASSERT_EQ(photos.size(), 1u);
  const Image landing = ReadPicture(photos[0]), opened = ReadPicture(shot);
  ASSERT_GT(opened.width, 0);
  ASSERT_EQ(opened.width, landing.width);
  ASSERT_EQ(opened.height, landing.height);
  // The upper third, above the HUD and beside the burger menu.
  EXPECT_GT(MeanDifference(landing, opened, 0, 0, opened.width * 2 / 3, opened.height / 3), 8.0)
      << "the tour's pano looks like the bundled landing pano";
}

// The showcase, the tour of every kind, seen through as a person would: the floor plan's
// markers to the cube (with its animation spot), the depth-map pano and the video pano, back
// to the stereo pano, its image spot opened and its video spot looked at; then VR mode.
// Each run quits on it.
TEST_F(TourRunTest, EachKindOfTheShowcaseIsShownAndTheViewerQuitsCleanlyOnIt) {
  // The showcase's tile is the seventh: six pages on.
  std::string open = "7.0 click SkipButton\n12.0 click TutorialSkipButton\n";
  for (int page = 0; page < 6; ++page) open += std::to_string(19.0 + 1.2 * page) + " click PageForwardButton\n";
  open += "27.4 click Tile_showcase\n";
  // The floor plan's markers where a person sees them at 270x480, by their longitude and
  // latitude: Forest (-90, 40) top left, Meadow (90, 40) top right, Street (-90, -50) bottom
  // left, Courtyard (90, -50) bottom right.
  const std::string flat = open +
                           "28.4 click VRNoButton\n"
                           "31.0 click Burger_menutoggle\n32.0 click Burger_floorplan\n33.5 tap 160 217\n"
                           "39.0 click Burger_floorplan\n40.5 tap 110 266\n"
                           "46.0 click Burger_floorplan\n47.5 tap 160 266\n"
                           "53.0 click Burger_floorplan\n54.5 tap 110 217\n"
                           "60.0 tap 135 310\n"                   // the forest's image spot
                           "62.0 attitude 0 -0.2588 0 0.9659\n";  // its video spot under the centre pointer
  ASSERT_EQ(RunViewer(flat, 60 * 65), 0) << lastLog;
  size_t at = 0;
  for (const char* pano : {"p-stereo", "p-cube", "p-depth", "p-video", "p-stereo"}) {
    at = lastLog.find(std::string("Viewing pano ") + pano, at);
    ASSERT_NE(at, std::string::npos) << pano << " was not shown in its turn\n" << lastLog;
  }
  EXPECT_TRUE(Has(lastLog, "script: tap 135 310")) << lastLog;

  ASSERT_EQ(RunViewer(open + "28.4 click VRYesButton\n31.0 attitude 0 -0.2588 0 0.9659\n", 60 * 34), 0) << lastLog;
  EXPECT_TRUE(Has(lastLog, "Viewing pano p-stereo")) << lastLog;
  EXPECT_TRUE(Has(lastLog, "xr: StartSubsystems")) << "not in VR mode\n" << lastLog;
}

// The showcase's image spot, opened by a tap on its icon, is closed by a later tap anywhere
// (the centre cursor rests on the open picture): the picture goes and the burger menu takes
// taps again.
TEST_F(TourRunTest, AnOpenedImageSpotIsClosedByALaterTapAndTheBurgerMenuIsReachedAgain) {
  std::string open = "7.0 click SkipButton\n12.0 click TutorialSkipButton\n";
  for (int page = 0; page < 6; ++page) open += std::to_string(19.0 + 1.2 * page) + " click PageForwardButton\n";
  open += "27.4 click Tile_showcase\n28.4 click VRNoButton\n";
  const std::string before = temp / "before.png", opened = temp / "opened.png", closed = temp / "closed.png";
  ASSERT_EQ(RunViewer(open, 60 * 31, {}, before), 0) << lastLog;
  ASSERT_TRUE(Has(lastLog, "Viewing pano p-stereo")) << lastLog;
  const std::string tapIcon = open + "31.0 tap 135 310\n";
  ASSERT_EQ(RunViewer(tapIcon, 60 * 33, {}, opened), 0) << lastLog;
  ASSERT_EQ(RunViewer(tapIcon + "34.0 tap 60 120\n37.0 click Burger_menutoggle\n", 60 * 38, {}, closed), 0) << lastLog;
  EXPECT_TRUE(Has(lastLog, "script: click Burger_menutoggle (a tap at")) << lastLog;
  EXPECT_FALSE(Has(lastLog, "covered by")) << lastLog;

  const Image a = ReadPicture(before), b = ReadPicture(opened), c = ReadPicture(closed);
  ASSERT_GT(a.width, 0);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(c.width, a.width);
  // Where the picture opens, above the spot's icon.
  EXPECT_GT(MeanDifference(a, b, 95, 235, 175, 285), 25.0) << "the tap on the icon opened no picture";
  EXPECT_LT(MeanDifference(a, c, 95, 235, 175, 285), 6.0) << "the picture stayed open after the later tap";
}

// VR mode on the showcase's stereo pano at its landing angle, where the head points through
// the closed picture of the image spot: both eyes show the forest as the flat view does.
TEST_F(TourRunTest, VRModeOnTheStereoPanoShowsThePanoInBothEyes) {
  std::string open = "7.0 click SkipButton\n12.0 click TutorialSkipButton\n";
  for (int page = 0; page < 6; ++page) open += std::to_string(19.0 + 1.2 * page) + " click PageForwardButton\n";
  open += "27.4 click Tile_showcase\n";
  const std::string flat = temp / "flat.png", vr = temp / "vr.png";
  ASSERT_EQ(RunViewer(open + "28.4 click VRNoButton\n", 60 * 31, {}, flat), 0) << lastLog;
  ASSERT_EQ(RunViewer(open + "28.4 click VRYesButton\n", 60 * 31, {}, vr), 0) << lastLog;
  ASSERT_TRUE(Has(lastLog, "xr: StartSubsystems")) << lastLog;
  const Image f = ReadPicture(flat), v = ReadPicture(vr);
  ASSERT_GT(f.width, 0);
  ASSERT_GT(v.width, 0);
  // Each eye's colours against the flat view's (the pano above the HUD's corner).
  auto mean = [](const Image& im, int x0, int x1, int c) {
    double sum = 0;
    long n = 0;
    for (int y = 0; y < im.height * 4 / 5; y += 2)
      for (int x = x0; x < x1; x += 2, ++n) sum += im.At(x, y)[c];
    return n ? sum / n : 0;
  };
  for (int c = 0; c < 3; ++c) {
    const double want = mean(f, 0, f.width, c);
    EXPECT_NEAR(mean(v, 0, v.width / 2, c), want, 35) << "left eye, channel " << c;
    EXPECT_NEAR(mean(v, v.width / 2, v.width, c), want, 35) << "right eye, channel " << c;
  }
}

TEST_F(TourRunTest, TheCachedTourOpensWithoutThePortalAndNothingIsDeleted) {
  ASSERT_EQ(RunViewer("7.0 click SkipButton\n12.0 click TutorialSkipButton\n", 60 * 20), 0) << lastLog;
  const auto synced = Listing(cache);
  ASSERT_TRUE(synced.count("city-walk/city.jpg")) << lastLog;

  // The portal answers 503: the cache stays and the tour opens from it.
  portal->SetFault("/galleries", tools::portal::Fault{.status = 503});
  portal->ClearRequests();
  const char* open =
      "7.0 click SkipButton\n9.0 click PageForwardButton\n10.2 click PageForwardButton\n"
      "11.4 click PageForwardButton\n12.6 click PageForwardButton\n13.8 click Tile_city-walk\n14.8 click VRNoButton\n";
  ASSERT_EQ(RunViewer(open, 60 * 17), 0) << lastLog;
  EXPECT_TRUE(Has(lastLog, "script: click Tile_city-walk")) << lastLog;
  EXPECT_TRUE(Has(lastLog, "Viewing pano p-city")) << lastLog;
  EXPECT_GE(Passes(), 1) << "the portal was asked";
  EXPECT_TRUE(ContentFetches().empty());
  EXPECT_EQ(Listing(cache), synced);

  // No portal at all.
  portal->Stop();
  ASSERT_EQ(RunViewer(open, 60 * 17), 0) << lastLog;
  EXPECT_TRUE(Has(lastLog, "script: click Tile_city-walk")) << lastLog;
  EXPECT_TRUE(Has(lastLog, "Viewing pano p-city")) << lastLog;
  EXPECT_EQ(Listing(cache), synced);
}

TEST_F(TourRunTest, AGalleryThePortalDropsGoesAndAChangedPanoReplacesTheOldOne) {
  ASSERT_EQ(RunViewer("7.0 click SkipButton\n12.0 click TutorialSkipButton\n", 60 * 20), 0) << lastLog;
  ASSERT_TRUE(engine::files::FileExists(cache + "outdoors/sunset.jpg")) << lastLog;
  const auto oldCity = engine::files::ReadAllBytes(cache + "city-walk/city.jpg").value();

  // The portal lists only the city walk, whose city pano has a new picture.
  auto document = nlohmann::ordered_json::parse(engine::files::ReadAllText(tour + "/galleries.json").value());
  document["Galleries"].erase(1);
  document["Galleries"][0]["Timestamp"] = "2026-02-01T09:00:00Z";
  document["Galleries"][0]["Panos"][0]["Content"]["Timestamp"] = "city-2";
  ASSERT_TRUE(engine::files::WriteAllText(tour + "/galleries.json", document.dump()));
  const auto newCity = engine::files::ReadAllBytes(tour + "/content/city-walk/interior.jpg").value();
  ASSERT_NE(newCity, oldCity);
  ASSERT_TRUE(engine::files::WriteAllBytes(tour + "/content/city-walk/city.jpg", newCity));

  // Watch the pano's file while the viewer runs: it must never be missing.
  std::atomic<bool> watching{true};
  std::atomic<int> missing{0}, looks{0};
  std::thread watcher([&] {
    while (watching) {
      if (!std::filesystem::exists(cache + "city-walk/city.jpg")) ++missing;
      ++looks;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  portal->ClearRequests();
  const int code = RunViewer(
      "7.0 click SkipButton\n14.0 click Tile_outdoors\n14.5 click PageForwardButton\n15.7 click PageForwardButton\n"
      "16.9 click PageForwardButton\n18.1 click PageForwardButton\n19.3 click Tile_city-walk\n",
      60 * 20);
  watching = false;
  watcher.join();
  ASSERT_EQ(code, 0) << lastLog;
  EXPECT_GT(looks, 100);
  EXPECT_EQ(missing, 0) << "the old file stays until the new one replaces it";
  EXPECT_EQ(ContentFetches(), (std::map<std::string, int>{{"city-walk/city.jpg", 1}}));
  EXPECT_EQ(engine::files::ReadAllBytes(cache + "city-walk/city.jpg"), newCity);
  EXPECT_FALSE(engine::files::FileExists(cache + "city-walk/up_city.jpg"));
  EXPECT_FALSE(std::filesystem::exists(cache + "outdoors")) << "the dropped gallery's folder is deleted";
  EXPECT_TRUE(Has(lastLog, "click Tile_outdoors: no active object of that name")) << "its tile is gone\n" << lastLog;
  EXPECT_TRUE(Has(lastLog, "script: click Tile_city-walk")) << "the other one stays\n" << lastLog;
}

TEST_F(TourRunTest, ALinkOpensItsTourAndALinkThePortalDoesNotHaveSaysSo) {
  const std::string link = "https://tours.example/share?galleryId=city-walk&shareType=Gallery";
  // Nothing clicks the sign-in away: without the link its dialog would wait. Once the tour
  // is in, it opens by itself with the VR question.
  ASSERT_EQ(RunViewer("10.0 click VRNoButton\n11.0 click VRNoButton\n12.0 click VRNoButton\n13.0 click VRNoButton\n",
                      60 * 14, {"--link", link}),
            0)
      << lastLog;
  EXPECT_TRUE(Has(lastLog, "scene 1 loaded")) << lastLog;
  EXPECT_TRUE(Has(lastLog, "script: click VRNoButton")) << "the VR question was not asked\n" << lastLog;
  EXPECT_TRUE(Has(lastLog, "Viewing pano p-city")) << "the link's tour did not open\n" << lastLog;

  // A fresh data folder, a link to a tour the portal does not have: the failure window is
  // up over the sign-in, and its continue button closes it.
  std::filesystem::remove_all(data);
  ASSERT_TRUE(engine::files::CreateDirectories(data));
  ASSERT_TRUE(engine::files::WriteAllBytes(data + "/analyticsConsent", {1}));
  const std::string gone = "https://tours.example/share?galleryId=no-such-tour&shareType=Gallery";
  ASSERT_EQ(RunViewer("5.5 click ErrorDialogContinueButton\n", 60 * 6, {"--link", gone}), 0) << lastLog;
  EXPECT_TRUE(Has(lastLog, "[ErrorCanvas] Requested tour is not available")) << lastLog;
  EXPECT_TRUE(Has(lastLog, "script: click ErrorDialogContinueButton")) << lastLog;
  EXPECT_FALSE(Has(lastLog, "scene 1 loaded")) << "no tour to enter: the sign-in waits";
}

// A link start: the HUD's loading spinner turns while the viewer scene's first sync and
// content load run, and is gone once they have ended, the VR question alone left under it.
TEST_F(TourRunTest, AfterALinkStartTheLoadingSpinnerGoesWhenItsWorkEnds) {
  const std::string link = "https://tours.example/share?galleryId=city-walk&shareType=Gallery";
  // The brightest pixel where the spinner turns, centred on the HUD's bar at 270x480.
  auto spinnerLight = [](const Image& shot) {
    int light = 0;
    for (int y = 222; y < 245; ++y)
      for (int x = 124; x < 147; ++x) light = std::max(light, int(shot.At(x, y)[0]));
    return light;
  };
  const std::string early = temp / "early.png", later = temp / "later.png";
  ASSERT_EQ(RunViewer("", int(60 * 4.6), {"--link", link}, early), 0) << lastLog;
  ASSERT_TRUE(Has(lastLog, "scene 1 loaded")) << lastLog;
  std::filesystem::remove_all(data);
  ASSERT_TRUE(engine::files::CreateDirectories(data));
  ASSERT_TRUE(engine::files::WriteAllBytes(data + "/analyticsConsent", {1}));
  ASSERT_EQ(RunViewer("", 60 * 8, {"--link", link}, later), 0) << lastLog;
  const Image a = ReadPicture(early), b = ReadPicture(later);
  ASSERT_GT(a.width, 0);
  ASSERT_GT(b.width, 0);
  EXPECT_GT(spinnerLight(a), 150) << "no spinner while the scene's first load runs";
  EXPECT_LT(spinnerLight(b), 120) << "the spinner stays up after its work has ended";
}

TEST_F(TourRunTest, TheBrandingAccountShowsItsSplashAndWatermark) {
  ASSERT_TRUE(portal->SetBrandingProfile("demo-profile"));
  const char* tutorial = "14.0 click TutorialSkipButton\n16.0 click TutorialSkipButton\n18.0 click TutorialSkipButton\n";
  // Without signing in: the landing pano as everybody sees it.
  const std::string plainShot = temp / "plain.png";
  ASSERT_EQ(RunViewer(std::string("7.0 click SkipButton\n") + tutorial, 60 * 22, {}, plainShot), 0) << lastLog;

  // Paired with the branded account: a person reads the code and confirms it in the portal.
  std::atomic<bool> watching{true};
  std::thread approver([&] {
    while (watching) {
      for (const auto& code : portal->PendingPairingCodes()) portal->ApprovePairingCode(code);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const std::string viewerShot = temp / "viewer.png";
  const int code = RunViewer(std::string("7.0 click PairDeviceButton\n") + tutorial, 60 * 22, {}, viewerShot);
  watching = false;
  approver.join();
  ASSERT_EQ(code, 0) << lastLog;
  ASSERT_TRUE(Has(lastLog, "scene 1 loaded")) << lastLog;
  ASSERT_TRUE(engine::files::FileExists(data + "/UserProfile/demo-profile/watermark.png")) << lastLog;

  const Image plain = ReadPicture(plainShot), viewer = ReadPicture(viewerShot);
  ASSERT_GT(viewer.width, 0);
  ASSERT_EQ(plain.width, viewer.width);
  // The watermark (white lettering on a dark box) marks the top left corner of the same
  // view, and only there.
  EXPECT_GT(MeanDifference(viewer, plain, 20, 18, 130, 50), 25) << "no watermark over the view";
  EXPECT_LT(MeanDifference(viewer, plain, 160, 18, 250, 50), 6) << "the view beside it changed too";

  // The next start renews the session; the splash behind the dialog is the profile's.
  const std::string splashShot = temp / "splash.png";
  ASSERT_EQ(RunViewer("", 60 * 7, {}, splashShot), 0) << lastLog;
  const Image splash = ReadPicture(splashShot);
  ASSERT_GT(splash.width, 0);
  const uint8_t* top = splash.At(splash.width / 2, 10);
  EXPECT_NEAR(top[0], 0x33, 6);
  EXPECT_NEAR(top[1], 0x33, 6);
  EXPECT_NEAR(top[2], 0x66, 6);
}

}  // namespace
