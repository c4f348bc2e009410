// Pairing, sign-in and tour links end to end: build/bin/viewer against build/bin/portal
// serving the sample tour, each its own process, on a fresh data folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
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

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Fetches of a link's document by the link's own resolution, which always begins by ending
// the portal session; the sync passes fetch the same document every few seconds on their own.
int LinkFetches(const std::string& portalLog) { return Count(portalLog, "GET /logout 200\nGET /galleries 200"); }

class AccountsRunTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string data = temp / "data", assets = temp / "assets", script = temp / "script.txt";
  std::string portalLog = temp / "portal.log";
  pid_t portal = -1;
  int port = 0;

  void SetUp() override {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    const std::string out = temp / "portal.out";
    portal = Spawn({BinaryDir() + "/bin/portal", "--port", "0", "--log", portalLog, "--root",
                    std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour"},
                   out);
    ASSERT_GT(portal, 0);
    const std::string listening = "listening on ";
    for (int i = 0; i < 500 && port == 0; ++i) {
      auto text = engine::files::ReadAllText(out).value_or("");
      if (auto at = text.find(listening); at != std::string::npos) port = std::atoi(text.c_str() + at + listening.size());
      if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(port, 0);
    auto path = assets + "/Settings/AppSettings.json";
    auto settings = nlohmann::json::parse(engine::files::ReadAllText(path).value());
    settings["GatewayUrl"] = Portal();
    ASSERT_TRUE(engine::files::WriteAllText(path, settings.dump()));
  }
  void TearDown() override {
    if (portal <= 0) return;
    kill(portal, SIGTERM);
    Wait(portal);
  }
  std::string Portal() const { return "http://127.0.0.1:" + std::to_string(port); }
  std::string PortalLog() const { return engine::files::ReadAllText(portalLog).value_or(""); }
  nlohmann::json Prefs() {
    return nlohmann::json::parse(engine::files::ReadAllText(data + "/prefs.json").value_or("{}"), nullptr, false);
  }
  pid_t StartViewer(const std::string& scriptText, int frames, const std::vector<std::string>& extra = {}) {
    EXPECT_TRUE(engine::files::WriteAllText(script, scriptText));
    // Verbose: the scene loads are debug lines, and codes must stay out of those too.
    std::vector<std::string> args{BinaryDir() + "/bin/viewer", "--headless", "--verbose", "--frames",
                                  std::to_string(frames), "--fixed-dt", "0.0166667", "--data-dir", data,
                                  "--assets", assets, "--script", script};
    args.insert(args.end(), extra.begin(), extra.end());
    return Spawn(args, temp / "viewer.log");
  }
  std::string ViewerLog() { return engine::files::ReadAllText(temp / "viewer.log").value_or(""); }
};

TEST_F(AccountsRunTest, ACodeApprovedInThePortalSignsTheDeviceInAndTheNextStartRenews) {
  pid_t viewer = StartViewer("1.0 click ConsentYesButton\n7.0 click PairDeviceButton\n", 1800);
  ASSERT_GT(viewer, 0);
  // A person reads the code off the screen and confirms it in the portal.
  bool approved = false;
  for (int i = 0; i < 6000 && !approved; ++i) {
    if (Count(PortalLog(), "POST /generatePairingCodeV2 200") > 0)
      approved = Wait(Spawn({BinaryDir() + "/bin/portal", "--port", std::to_string(port), "--approve", "waiting"},
                            temp / "approve.out")) == 0;
    if (!approved) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Wait(viewer), 0) << ViewerLog();
  ASSERT_TRUE(approved) << ViewerLog();
  const std::string log = ViewerLog(), served = PortalLog();
  EXPECT_GE(Count(served, "POST /exchangeCredentialsV2 200"), 1) << served;
  EXPECT_EQ(Count(served, "POST /restLogin 200"), 1) << served;
  EXPECT_NE(log.find("scene 1 loaded"), std::string::npos) << "the dialog closed itself after the sign-in\n" << log;
  auto prefs = Prefs();
  EXPECT_EQ(prefs.value("Credentials:Username", ""), "Demo User") << prefs.dump();
  EXPECT_TRUE(prefs.contains("LastConnectionTime"));
  EXPECT_FALSE(prefs.contains("SessionIdCookie")) << "the cookie lives in the encrypted store";

  // The next start replays the stored pairing as a renewal, without a new code.
  viewer = StartViewer("7.0 click SkipButton\n", 900);
  ASSERT_EQ(Wait(viewer), 0) << ViewerLog();
  EXPECT_EQ(Count(PortalLog(), "POST /restLogin 200"), 2) << PortalLog();
  EXPECT_EQ(Count(PortalLog(), "POST /generatePairingCodeV2"), 1);
}

TEST_F(AccountsRunTest, ATourLinkSkipsTheLoginAndIsRestoredAfterARestart) {
  const std::string link = "https://tours.example/share?galleryId=city-walk&shareType=Gallery";
  pid_t viewer = StartViewer("1.0 click ConsentYesButton\n", 900, {"--link", link});
  ASSERT_EQ(Wait(viewer), 0) << ViewerLog();
  std::string log = ViewerLog();
  EXPECT_NE(log.find("scene 1 loaded"), std::string::npos) << log;
  EXPECT_EQ(LinkFetches(PortalLog()), 1) << PortalLog();
  // The sync passes then download the linked tour.
  EXPECT_GE(Count(PortalLog(), "GET /content/city-walk/city.jpg 200"), 1) << PortalLog();
  EXPECT_EQ(Prefs().value("dLink", ""), link);
  EXPECT_TRUE(engine::files::FileExists(data + "/Temp/temp"));

  // No link this time: the stored one is refreshed and entered again, no login asked.
  viewer = StartViewer("", 900);
  ASSERT_EQ(Wait(viewer), 0) << ViewerLog();
  log = ViewerLog();
  EXPECT_NE(log.find("scene 1 loaded"), std::string::npos) << log;
  EXPECT_EQ(LinkFetches(PortalLog()), 2) << PortalLog();
  EXPECT_EQ(Prefs().value("dLink", ""), link);
}

}  // namespace

TEST_F(AccountsRunTest, AMagicCodeOpensItsTourFromTheSplashAndTheViewer) {
  const std::string link = "https://tours.example/share?galleryId=city-walk&shareType=Gallery";
  pid_t viewer = StartViewer(
      "1.0 click ConsentYesButton\n7.0 click AddMagicCodeButton\n7.5 type TOUR42\n8.0 click MagicCodeSubmitButton\n",
      1500);
  ASSERT_EQ(Wait(viewer), 0) << ViewerLog();
  std::string log = ViewerLog();
  const std::string served = PortalLog();
  EXPECT_EQ(Count(served, "GET /resolveShareLinkByCode/TOUR42 302"), 1) << served;
  EXPECT_EQ(LinkFetches(served), 1) << served;
  EXPECT_NE(log.find("scene 1 loaded"), std::string::npos) << log;
  EXPECT_EQ(Prefs().value("dLink", ""), link);
  EXPECT_EQ(log.find("TOUR42"), std::string::npos) << "codes stay out of the log";

  // In the viewer, the HUD's add-tour tab opens the panel, which hands the code's link to
  // the content loader (the merge itself is covered by the panel's and the synchroniser's tests).
  // The first launch's tutorial holds the HUD until it is skipped (once its button shows).
  viewer = StartViewer(
      "12.0 click TutorialSkipButton\n13.5 click ViewMenuButton\n14.5 click TabButton1\n"
      "15.5 click AddTourButton\n16.0 type TOUR42\n16.5 click MagicCodeSubmitButton\n",
      1140);
  ASSERT_EQ(Wait(viewer), 0) << ViewerLog();
  log = ViewerLog();
  EXPECT_EQ(Count(PortalLog(), "GET /resolveShareLinkByCode/TOUR42 302"), 2) << PortalLog() << log;
}
