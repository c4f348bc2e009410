// The runner end to end: build/bin/viewer against the local portal (build/bin/portal), each
// started here as its own process, on a fresh data folder and a copy of the app assets.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/Guid.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

std::string BinaryDir() {
  const char* env = std::getenv("VIEWER_BINARY_DIR");
  return env && *env ? env : VIEWER_TEST_BINARY_DIR;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The local portal on a free loopback port, stopped with the object.
class Portal {
 public:
  explicit Portal(const testsupport::TempDir& dir) : out_(dir / "portal.out"), log_(dir / "portal.log") {
    pid_ = Spawn({BinaryDir() + "/bin/portal", "--port", "0", "--log", log_}, out_);
    std::regex listening("listening on ([0-9]+)");
    for (int i = 0; i < 200 && pid_ > 0 && port_ == 0; ++i) {
      std::smatch m;
      auto text = engine::files::ReadAllText(out_).value_or("");
      if (std::regex_search(text, m, listening)) port_ = std::stoi(m[1]);
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Portal() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  int port() const { return port_; }
  int Count(const std::string& line) const {
    auto text = engine::files::ReadAllText(log_).value_or("");
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }

 private:
  std::string out_, log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

class StartupRunTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string data = temp / "data";
  std::string assets = temp / "assets";
  std::string script = temp / "script.txt";

  void SetUp() override {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(engine::files::WriteAllText(script,
                                            "# answer the consent question, then skip the login\n"
                                            "1.0 click ConsentYesButton\n"
                                            "7.0 click SkipButton\n"));
  }
  void PointGatewayAt(int port) {
    auto path = assets + "/Settings/AppSettings.json";
    auto settings = nlohmann::json::parse(engine::files::ReadAllText(path).value());
    settings["GatewayUrl"] = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(engine::files::WriteAllText(path, settings.dump()));
  }
  // Runs the viewer to its end; its exit status, and its log in `log`.
  int RunViewer(std::string& log) {
    const std::string logFile = temp / "viewer.log";
    pid_t pid = Spawn({BinaryDir() + "/bin/viewer", "--headless", "--frames", "600", "--fixed-dt", "0.0166667",
                       "--data-dir", data, "--assets", assets, "--script", script},
                      logFile);
    if (pid <= 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    log = engine::files::ReadAllText(logFile).value_or("");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string File(const char* name) { return engine::files::ReadAllText(data + "/" + name).value_or("<none>"); }
  nlohmann::json Prefs() { return nlohmann::json::parse(File("prefs.json")); }
  static void ExpectReachedTheViewer(const std::string& log) {
    auto splash = log.find("scene 0 loaded");
    auto viewer = log.find("scene 1 loaded");
    ASSERT_NE(splash, std::string::npos) << log;
    ASSERT_NE(viewer, std::string::npos) << log;
    EXPECT_LT(splash, viewer);
  }
};

TEST_F(StartupRunTest, AFreshStartReachesTheViewerAndKeepsItsIdentifiers) {
  Portal portal(temp);
  ASSERT_GT(portal.port(), 0);
  PointGatewayAt(portal.port());

  std::string log;
  ASSERT_EQ(RunViewer(log), 0) << log;
  ExpectReachedTheViewer(log);
  const std::string checksum = File("checksum"), instance = File("instanceId");
  EXPECT_TRUE(engine::IsGuid(checksum)) << checksum;
  EXPECT_TRUE(engine::IsGuid(instance)) << instance;
  EXPECT_EQ(Prefs().value("InstallationChecksum", ""), checksum);
  EXPECT_EQ(portal.Count("GET /geolocation"), 1);
  EXPECT_EQ(log.find("local-portal-key"), std::string::npos);  // keys stay out of the log

  // A second run keeps both identifiers (the consent is answered: its click is skipped).
  ASSERT_EQ(RunViewer(log), 0) << log;
  ExpectReachedTheViewer(log);
  EXPECT_EQ(File("checksum"), checksum);
  EXPECT_EQ(File("instanceId"), instance);
  EXPECT_EQ(Prefs().value("InstallationChecksum", ""), checksum);
  EXPECT_EQ(portal.Count("GET /geolocation"), 2);

  // Without "checksum" the preference store no longer belongs to the folder: it is wiped.
  auto prefs = Prefs();
  prefs["SessionIdCookie"] = "JSESSIONID=stale";
  ASSERT_TRUE(engine::files::WriteAllText(data + "/prefs.json", prefs.dump()));
  ASSERT_TRUE(engine::files::Delete(data + "/checksum"));
  ASSERT_EQ(RunViewer(log), 0) << log;
  ExpectReachedTheViewer(log);
  prefs = Prefs();
  EXPECT_FALSE(prefs.contains("SessionIdCookie")) << prefs.dump();
  EXPECT_EQ(File("instanceId"), instance);
  // The old checksum went with the store; the shared-session nickname asks for a fresh one.
  EXPECT_NE(File("checksum"), checksum);
  EXPECT_NE(prefs.value("InstallationChecksum", ""), checksum);
  EXPECT_EQ(prefs.value("InstallationChecksum", ""), File("checksum"));
}

// The bundled tour on a fresh data folder: the landing pano, a tile of the content list,
// then a tap on a warp, as samples/headless.script does for scripts/run.
TEST_F(StartupRunTest, TheBundledTourIsShownAndFollowedThroughATileAndAWarp) {
  Portal portal(temp);
  ASSERT_GT(portal.port(), 0);
  PointGatewayAt(portal.port());
  const std::string shot = temp / "tour.png", logFile = temp / "tour.log";
  pid_t pid = Spawn({BinaryDir() + "/bin/viewer", "--headless", "--frames", "1380", "--fixed-dt", "0.0166667",
                     "--data-dir", data, "--assets", assets, "--script",
                     std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/headless.script", "--screenshot", shot},
                    logFile);
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string log = engine::files::ReadAllText(logFile).value_or("");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  const auto landing = log.find("Viewing pano interior"), tile = log.find("Viewing pano courtyard"),
             warp = log.find("Viewing pano city");
  ASSERT_NE(landing, std::string::npos) << log;
  ASSERT_NE(tile, std::string::npos) << log;
  ASSERT_NE(warp, std::string::npos) << log;
  EXPECT_LT(landing, tile);
  EXPECT_LT(tile, warp);
  auto bytes = engine::files::ReadAllBytes(shot);
  ASSERT_TRUE(bytes && bytes->size() > 10000) << "the last frame is not a picture of the tour";
}

}  // namespace
