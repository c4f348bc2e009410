// The screens a person meets, end to end: build/bin/viewer, headless, against a local portal
// in this process serving the sample tour (with its tutorial), on fresh data folders. The
// taps of the scripts go through the screen, so a control a person cannot reach is skipped
// and logged: a first launch skips the tutorial by its visible button and opens a tile; a
// link to a missing tour on a first start asks the consent question alone and then shows
// the failure alone; the layout check (the L key) passes on every screen at every size.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/image/Codec.h"
#include "portal/PortalServer.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

namespace {

using test_support::BinaryDir;
using test_support::Spawn;
using engine::image::Image;

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

Image ReadPicture(const std::string& path) {
  auto decoded = engine::image::DecodeFile(path);
  return decoded ? decoded.image : Image{};
}

// The buttons' blue (0.20, 0.46, 0.85) at a pixel.
bool IsButtonBlue(const Image& image, int x, int y) {
  const auto* p = image.At(x, y);
  return std::abs(p[0] - 51) < 20 && std::abs(p[1] - 117) < 20 && std::abs(p[2] - 217) < 20;
}

class ScreenRunTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string assets = temp / "assets", tour = temp / "tour";
  std::unique_ptr<tools::portal::PortalServer> portal;
  int runs = 0;
  std::string lastLog;

  void SetUp() override {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour", tour,
                          std::filesystem::copy_options::recursive);
    portal = std::make_unique<tools::portal::PortalServer>(tour);
    ASSERT_TRUE(portal->Start(0));
    auto path = assets + "/Settings/AppSettings.json";
    auto settings = nlohmann::json::parse(engine::files::ReadAllText(path).value());
    settings["GatewayUrl"] = portal->BaseUrl();
    ASSERT_TRUE(engine::files::WriteAllText(path, settings.dump()));
  }
  void TearDown() override {
    if (portal) portal->Stop();
  }

  // A first start: its own fresh data folder.
  int RunViewer(const std::string& script, int frames, const std::vector<std::string>& extra = {}) {
    const std::string n = std::to_string(runs++);
    const std::string data = temp / ("data" + n), scriptFile = temp / ("script" + n + ".txt"),
                      logFile = temp / ("viewer" + n + ".log");
    EXPECT_TRUE(engine::files::WriteAllText(scriptFile, script));
    std::vector<std::string> args{BinaryDir() + "/bin/viewer", "--headless", "--frames", std::to_string(frames),
                                  "--fixed-dt", "0.0166667", "--data-dir", data, "--assets", assets,
                                  "--storage-dir", data + "/sdcard", "--script", scriptFile};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = Spawn(args, logFile);
    EXPECT_GT(pid, 0);
    const int code = pid > 0 ? Wait(pid) : -1;
    lastLog = engine::files::ReadAllText(logFile).value_or("");
    return code;
  }
  // No line of the log says a scripted tap was skipped, and no texture outlived the run.
  void ExpectEveryTapReachedAndNothingLeaked() {
    EXPECT_FALSE(Has(lastLog, "; skipped")) << lastLog;
    EXPECT_FALSE(Has(lastLog, "never released")) << lastLog;
  }
};

TEST_F(ScreenRunTest, AFirstLaunchSkipsTheTutorialByItsVisibleButtonAndATileThenOpensItsPano) {
  ASSERT_EQ(RunViewer("1.0 click ConsentYesButton\n7.0 click SkipButton\n"
                      // The skip button shows once the narration and its highlights are in.
                      "13.0 click TutorialSkipButton\n"
                      "15.0 click PageForwardButton\n16.5 click Tile_courtyard\n",
                      60 * 20, {"--size", "540x960"}),
            0)
      << lastLog;
  EXPECT_TRUE(Has(lastLog, "script: click TutorialSkipButton (a tap at")) << lastLog;
  EXPECT_TRUE(Has(lastLog, "Viewing pano courtyard")) << "the tutorial held the tour browser\n" << lastLog;
  ExpectEveryTapReachedAndNothingLeaked();
}

TEST_F(ScreenRunTest, ABadLinkOnAFirstStartAsksTheConsentQuestionAloneThenShowsTheFailureAlone) {
  const std::string gone = "https://tours.example/share?galleryId=no-such-tour&shareType=Gallery";
  // The question stays up (nothing answers it) while the link has long failed.
  const std::string asking = temp / "asking.png", failed = temp / "failed.png";
  ASSERT_EQ(RunViewer("", 60 * 6, {"--size", "540x960", "--link", gone, "--screenshot", asking}), 0) << lastLog;
  EXPECT_TRUE(Has(lastLog, "Requested tour is not available")) << lastLog;
  ASSERT_EQ(RunViewer("1.0 click ConsentYesButton\n", 60 * 6, {"--size", "540x960", "--link", gone, "--screenshot", failed}),
            0)
      << lastLog;
  ExpectEveryTapReachedAndNothingLeaked();
  const Image a = ReadPicture(asking), f = ReadPicture(failed);
  ASSERT_EQ(a.width, 540);
  ASSERT_EQ(f.width, 540);
  // The question alone: its "Yes" (y 428..500) and "No" (528..600) buttons, no failure's
  // "Continue" (488..560) between them.
  EXPECT_TRUE(IsButtonBlue(a, 270, 464)) << "the consent question is not shown";
  EXPECT_TRUE(IsButtonBlue(a, 270, 590)) << "the consent question is not shown";
  EXPECT_FALSE(IsButtonBlue(a, 270, 516)) << "the failure shows over the consent question";
  // The failure alone, once the question is answered: its "Continue", none of the question's
  // buttons.
  EXPECT_TRUE(IsButtonBlue(f, 270, 540)) << "the failure window is not shown";
  EXPECT_FALSE(IsButtonBlue(f, 270, 464)) << "the consent question shows with the failure";
  EXPECT_FALSE(IsButtonBlue(f, 270, 590)) << "the consent question shows with the failure";
}

TEST_F(ScreenRunTest, TheLayoutCheckPassesOnEveryScreenAtEverySize) {
  const char* script =
      "0.9 key L\n1.0 click ConsentYesButton\n5.0 key L\n"           // the consent question, the sign-in
      "5.5 click AddMagicCodeButton\n6.2 key L\n6.6 click MagicCodeBackButton\n"
      "7.5 click SkipButton\n"
      "13.5 click TutorialSkipButton\n15.0 key L\n"                   // the tour browser
      "15.5 click PageForwardButton\n17.0 key L\n"
      "17.5 click ViewMenuButton\n18.0 key L\n18.5 click TabButton2\n19.0 key L\n"
      "19.5 click ViewMenuButton\n20.0 click TabButton1\n20.5 key L\n";
  const std::vector<std::vector<std::string>> sizes{{"--size", "540x960"},
                                                    {"--size", "1080x1920"},
                                                    {"--size", "720x1280", "--safe-area", "0,88,720,1152"},
                                                    {"--size", "960x540"}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size[1]);
    ASSERT_EQ(RunViewer(script, 60 * 22, size), 0) << lastLog;
    const std::regex total("layout check: (.*): ([0-9]+) fault\\(s\\)");
    int checks = 0;
    for (std::sregex_iterator it(lastLog.begin(), lastLog.end(), total), end; it != end; ++it, ++checks)
      EXPECT_EQ((*it)[2], "0") << (*it)[1] << "\n" << lastLog;
    EXPECT_EQ(checks, 8) << lastLog;
    ExpectEveryTapReachedAndNothingLeaked();
  }
}

}  // namespace
