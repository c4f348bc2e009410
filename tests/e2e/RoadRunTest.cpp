// The road of one pano in build/bin/viewer, as a person takes it: tiles, warps, the back
// key, picked pictures and VR mode, with what reaches the Kafka REST Proxy stand-in
// (build/bin/kafka-rest, which checks every record against its schema) and what shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/image/Codec.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

namespace {

using test_support::BinaryDir;
using test_support::Spawn;
using nlohmann::json;

using Server = test_support::ServerProcess;

class RoadRunTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string data = temp / "data";
  std::string assets = temp / "assets";
  std::string script = temp / "script.txt";
  std::string records = temp / "records.jsonl";
  std::string logFile = temp / "viewer.log";
  std::unique_ptr<Server> portal, proxy;

  void SetUp() override {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    portal = std::make_unique<Server>(
        std::vector<std::string>{BinaryDir() + "/bin/portal", "--root", std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour"},
        temp / "portal.out");
    proxy = std::make_unique<Server>(
        std::vector<std::string>{BinaryDir() + "/bin/kafka-rest", "--log", temp / "kafka.log", "--records", records},
        temp / "kafka.out");
    ASSERT_GT(portal->port(), 0);
    ASSERT_GT(proxy->port(), 0);
    auto path = assets + "/Settings/AppSettings.json";
    auto settings = json::parse(engine::files::ReadAllText(path).value());
    settings["GatewayUrl"] = "http://127.0.0.1:" + std::to_string(portal->port());
    settings["KafkaRestProxyUrl"] = "http://127.0.0.1:" + std::to_string(proxy->port());
    ASSERT_TRUE(engine::files::WriteAllText(path, settings.dump()));
  }

  // A later start: the analytics question was answered yes and the tutorial seen before,
  // so the login is skipped (its dialog comes after some 4 to 7 s) and `steps` follow. The
  // viewer scene is up by 9 s.
  void Script(const std::string& steps) {
    engine::files::CreateDirectories(data);
    ASSERT_TRUE(engine::files::WriteAllBytes(data + "/analyticsConsent", {1}));
    ASSERT_TRUE(engine::files::WriteAllText(data + "/prefs.json", R"({"TutorialFirstLaunch":1})"));
    const std::string skip = "4.0 click SkipButton\n5.0 click SkipButton\n6.0 click SkipButton\n7.0 click SkipButton\n";
    ASSERT_TRUE(engine::files::WriteAllText(script, skip + steps));
  }
  // Runs the viewer for at most `seconds` of app time; its exit status, its log in `log`.
  int RunViewer(double seconds, std::string& log, const std::vector<std::string>& extra = {}) {
    // Verbose: the XR calls and the scene loads are debug lines.
    std::vector<std::string> args{BinaryDir() + "/bin/viewer", "--headless", "--verbose", "--frames",
                                  std::to_string(static_cast<int>(seconds * 60)), "--fixed-dt", "0.0166667",
                                  "--data-dir", data, "--assets", assets, "--script", script};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = Spawn(args, logFile);
    if (pid <= 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    log = engine::files::ReadAllText(logFile).value_or("");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The records the proxy accepted on "events" (each one valid against the schema it came
  // with), in order.
  std::vector<json> Events() {
    std::vector<json> out;
    std::istringstream lines(engine::files::ReadAllText(records).value_or(""));
    for (std::string line; std::getline(lines, line);) {
      auto j = json::parse(line);
      if (j["topic"] == "events") out.push_back(j["value"]);
    }
    return out;
  }
  static std::vector<json> Named(const std::vector<json>& events, const std::string& name) {
    std::vector<json> out;
    for (auto& e : events)
      if (e["event_name"] == name) out.push_back(e);
    return out;
  }
  static std::vector<std::string> PanoIds(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e["pano_id"]["string"]);
    return out;
  }
  // The panos the viewer put on screen, in order.
  static std::vector<std::string> Viewed(const std::string& log) {
    std::vector<std::string> out;
    const std::string mark = "[ContentManager] Viewing pano ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
      const size_t start = at + mark.size();
      out.push_back(log.substr(start, log.find('\n', start) - start));
    }
    return out;
  }
  static void ExpectCleanEnd(const std::string& log) {
    EXPECT_EQ(log.find("never released"), std::string::npos) << log;
    EXPECT_EQ(log.find("ALSA"), std::string::npos) << log;
  }
};

// A tile, two warps of the bundled tour (the second of a kind the viewer does not know):
// the records of each step reach the proxy, valid against their schema.
TEST_F(RoadRunTest, ATileAndWarpsSendTheirRecordsAndABadWarpItsErrorReport) {
  // The city's warp back is re-typed as unknown and put straight ahead of its landing angle.
  const std::string contentPath = assets + "/PredefinedContent.json";
  auto content = json::parse(engine::files::ReadAllText(contentPath).value());
  for (auto& pano : content["Panos"])
    if (pano["Id"] == "city") {
      pano["Warps"][0]["WarpDestinationType"] = 404;
      pano["Warps"][0]["Longitude"] = 90;
    }
  ASSERT_TRUE(engine::files::WriteAllText(contentPath, content.dump()));
  ASSERT_NO_FATAL_FAILURE(Script("9.5 click PageForwardButton\n"  // the courtyard's tile is on page 2
                                 "11.0 click Tile_courtyard\n"
                                 "14.0 tap 270 535\n"     // the courtyard's street warp
                                 "17.0 tap 270 535\n"));  // the city's unknown warp
  std::string log;
  ASSERT_EQ(RunViewer(18.5, log), 0) << log;
  EXPECT_EQ(Viewed(log), (std::vector<std::string>{"interior", "courtyard", "city"})) << log;
  ExpectCleanEnd(log);
  // What was not sent yet waits in the cache; the next start sends it first.
  ASSERT_NO_FATAL_FAILURE(Script(""));
  ASSERT_EQ(RunViewer(5, log), 0) << log;

  const auto events = Events();
  const auto entered = Named(events, "PanoEntered");
  EXPECT_EQ(PanoIds(entered), (std::vector<std::string>{"interior", "courtyard", "city"})) << json(events).dump();
  const auto changes = Named(events, "ChangePano");
  ASSERT_EQ(changes.size(), 2u) << json(events).dump();
  EXPECT_EQ(changes[0]["pano_id"], json({{"string", "courtyard"}}));
  EXPECT_EQ(changes[0]["prev_pano_id"], json({{"string", "interior"}}));
  EXPECT_EQ(changes[0]["pano_type"], json({{"string", "Pano"}}));
  EXPECT_TRUE(changes[0]["gallery_id"].is_null());  // the bundled tour is no gallery
  EXPECT_EQ(changes[1]["pano_id"], json({{"string", "city"}}));
  EXPECT_GT(changes[1]["time_on_prev_pano"]["float"].get<double>(), 2.5);  // tapped 3 s later
  for (auto& e : changes) {
    EXPECT_EQ(e["public_id"], json({{"string", "varnok"}}));
    EXPECT_TRUE(e["during_pano_load"].contains("boolean"));
  }
  const auto errors = Named(events, "ErrorReport");
  ASSERT_EQ(errors.size(), 1u) << json(events).dump();
  EXPECT_EQ(errors[0]["additional_info"]["string"],
            "errorType: Warp error, errorMsg: Warp has invalid destination type: Undefined"
            "[gallID: , panoId: city, warpID: city-courtyard]");
}

// Two tiles clicked 0.2 s apart end on the second; the back key's double press returns to
// the landing pano, and there closes the app.
TEST_F(RoadRunTest, TheLaterOfTwoQuickTilesWinsAndADoubleBackReturnsToTheLandingPanoThenQuits) {
  // The tiles are pages apart, where no finger gets from one to the other in 0.2 s: the
  // second is opened by its click directly.
  ASSERT_NO_FATAL_FAILURE(Script("9.5 click PageForwardButton\n"
                                 "11.0 click Tile_courtyard\n"
                                 "11.2 direct-click Tile_forest\n"
                                 "14.0 key Escape\n"
                                 "14.2 key Escape\n"
                                 "16.0 key Escape\n"
                                 "16.2 key Escape\n"));
  std::string log;
  ASSERT_EQ(RunViewer(20, log), 0) << log;
  const auto viewed = Viewed(log);
  ASSERT_FALSE(viewed.empty()) << log;
  EXPECT_EQ(viewed.back(), "interior") << log;
  EXPECT_EQ(viewed, (std::vector<std::string>{"interior", "courtyard", "forest", "interior"})) << log;
  // Quit by the second double press, before the run's last frame.
  const size_t quit = log.find("quit after ");
  ASSERT_NE(quit, std::string::npos) << log;
  const int frames = std::atoi(log.c_str() + quit + std::string("quit after ").size());
  EXPECT_GT(frames, 16 * 60);
  EXPECT_LT(frames, 20 * 60 - 30);
  ExpectCleanEnd(log);
}

// A PNG and a ".jpg" picture with EXIF warps, picked one after the other: both open, and
// the JPEG's warp, straight ahead, leads to the picture it names beside it.
TEST_F(RoadRunTest, APickedPngAndAJpegWithExifWarpsOpenAndTheWarpLeadsOn) {
  const std::string pics = temp / "pics";
  std::filesystem::create_directories(pics);
  const std::string fixtures = std::string(VIEWER_TEST_SOURCE_DIR) + "/tests/fixtures/images/";
  std::filesystem::copy_file(fixtures + "mars.png", pics + "/mars.png");
  std::filesystem::copy_file(fixtures + "exif-room.jpg", pics + "/room.jpg");
  std::filesystem::copy_file(fixtures + "courtyard-512.jpg", pics + "/hall.jpeg");
  ASSERT_NO_FATAL_FAILURE(Script("10.0 pick " + pics + "/mars.png\n"
                                 "13.0 pick " + pics + "/room.jpg\n"
                                 "16.0 tap 270 535\n"));
  std::string log;
  ASSERT_EQ(RunViewer(18, log), 0) << log;
  EXPECT_EQ(Viewed(log), (std::vector<std::string>{"interior", "mars.png", "room.jpg", "hall.jpeg"})) << log;
  ExpectCleanEnd(log);
}

// The mean brightness of a picture's rectangle.
double Mean(const engine::image::Image& image, int x0, int y0, int x1, int y1) {
  double sum = 0;
  long n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const uint8_t* p = image.At(x, y);
      sum += p[0] + p[1] + p[2];
      ++n;
    }
  return n ? sum / (3.0 * n) : 0;
}

// The share of a rectangle's pixels that are near white in every channel.
double WhiteShare(const engine::image::Image& image, int x0, int y0, int x1, int y1) {
  long white = 0, n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2, ++n) {
      const uint8_t* p = image.At(x, y);
      white += p[0] > 235 && p[1] > 235 && p[2] > 235;
    }
  return n ? double(white) / n : 0;
}

// The mean difference of the left half's pixels from the right half's at the same places.
double HalvesApart(const engine::image::Image& image) {
  double sum = 0;
  long n = 0;
  const int half = image.width / 2;
  for (int y = 0; y < image.height; y += 4)
    for (int x = 0; x < half; x += 4) {
      const uint8_t *a = image.At(x, y), *b = image.At(x + half, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(a[c] - b[c]);
      n += 3;
    }
  return n ? sum / n : 0;
}

// A tour opened in VR mode from the HUD's question (the sample tour, synchronised from the
// portal): once the HUD closes the view is the stereo pair side by side.
// Its tile is the fifth: four pages on.
const char* kOpenInVR = "11.0 click PageForwardButton\n12.2 click PageForwardButton\n"
                        "13.4 click PageForwardButton\n14.6 click PageForwardButton\n"
                        "15.8 click Tile_city-walk\n"
                        "16.8 click VRYesButton\n";

TEST_F(RoadRunTest, VRModeChosenInTheHudShowsSideBySideStereo) {
  ASSERT_NO_FATAL_FAILURE(Script(kOpenInVR));
  std::string log;
  const std::string shot = temp / "vr.png";
  ASSERT_EQ(RunViewer(21.8, log, {"--screenshot", shot}), 0) << log;
  // Display and input started, VR's way (flat mode starts input only), and XR left on.
  const size_t started = log.find("xr: StartSubsystems");
  ASSERT_NE(started, std::string::npos) << log;
  EXPECT_EQ(log.find("xr: DeinitializeLoader", started), std::string::npos) << log;
  auto vr = engine::image::DecodeFile(shot);
  ASSERT_TRUE(vr.ok()) << vr.error;
  const auto& frame = vr.image;
  // Two views of one pano side by side: each half a picture, not a blank, and the two
  // halves alike pixel for pixel (one view split in two would differ).
  const int w = frame.width, h = frame.height;
  // The phone is turned to landscape for its headset: 960x540, an eye of 480x540 each.
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 540);
  EXPECT_GT(Mean(frame, 0, 0, w / 2, h), 10);
  // The pano's own colours, not a white eye with the spots drawn over it.
  EXPECT_LT(WhiteShare(frame, 0, 0, w / 2, h), 0.3);
  EXPECT_LT(WhiteShare(frame, w / 2, 0, w, h), 0.3);
  EXPECT_NE(Mean(frame, 0, 0, w / 4, h), Mean(frame, w / 4, 0, w / 2, h));
  EXPECT_LT(HalvesApart(frame), 25.0);
  ExpectCleanEnd(log);
}

// The courtyard's street warp leads to the city under the radial wipe: a second after the
// tap the view is covered, in flat mode where one eye draws the view.
TEST_F(RoadRunTest, AWarpCoversTheViewWithTheRadialWipeWhileTheNextPanoLoads) {
  ASSERT_NO_FATAL_FAILURE(Script("9.5 click PageForwardButton\n"  // the courtyard's tile is on page 2
                                 "11.0 click Tile_courtyard\n"
                                 "14.0 tap 270 535\n"));
  std::string log;
  const std::string before = temp / "before.png", during = temp / "during.png";
  ASSERT_EQ(RunViewer(13.9, log, {"--screenshot", before}), 0) << log;
  ASSERT_EQ(RunViewer(15.1, log, {"--screenshot", during}), 0) << log;
  auto a = engine::image::DecodeFile(before), b = engine::image::DecodeFile(during);
  ASSERT_TRUE(a.ok() && b.ok()) << a.error << b.error;
  // The pano above the bottom corner's menu button: the courtyard, then black.
  const int w = b.image.width, h = b.image.height * 4 / 5;
  EXPECT_GT(Mean(a.image, 0, 0, w, h), 40) << "the courtyard is not on screen before the warp";
  EXPECT_LT(Mean(b.image, 0, 0, w, h), 8) << log;
}

// The back key there opens the HUD again, which leaves VR.
TEST_F(RoadRunTest, TheBackKeyInVRModeOpensTheHudAndLeavesVR) {
  ASSERT_NO_FATAL_FAILURE(Script(std::string(kOpenInVR) + "20.8 key Escape\n"));
  std::string log;
  ASSERT_EQ(RunViewer(22.8, log), 0) << log;
  const size_t started = log.find("xr: StartSubsystems");
  ASSERT_NE(started, std::string::npos) << log;
  const size_t left = log.find("xr: DeinitializeLoader", started);
  EXPECT_NE(left, std::string::npos) << log;
  EXPECT_NE(log.find("script: key Escape"), std::string::npos);
  EXPECT_LT(log.find("script: key Escape"), left) << log;
  ExpectCleanEnd(log);
}

// A headless viewer ends on SIGTERM as a closed window ends it: its analytics are kept and
// it exits normally, with nothing left on the GPU.
TEST_F(RoadRunTest, SigtermEndsAHeadlessViewerCleanly) {
  ASSERT_NO_FATAL_FAILURE(Script(""));
  std::vector<std::string> args{BinaryDir() + "/bin/viewer", "--headless", "--verbose", "--data-dir", data,
                                "--assets", assets, "--script", script};
  pid_t pid = Spawn(args, logFile);
  ASSERT_GT(pid, 0);
  // Until the viewer scene is up.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (engine::files::ReadAllText(logFile).value_or("").find("scene 1 loaded") == std::string::npos &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGTERM);
  int status = 0;
  bool ended = false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const std::string log = engine::files::ReadAllText(logFile).value_or("");
  ASSERT_TRUE(ended) << "SIGTERM did not end the viewer\n" << log;
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  EXPECT_NE(log.find("quitting on SIGTERM"), std::string::npos) << log;
  EXPECT_NE(log.find("quit after "), std::string::npos) << log;
  ExpectCleanEnd(log);
}

}  // namespace
