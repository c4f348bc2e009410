// The runner end to end: build/bin/viewer against the local portal (build/bin/portal), each
// started here as its own process, on a fresh data folder and a copy of the app assets.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/Guid.h"
#include "engine/image/Codec.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

std::string BinaryDir() {
  const char* env = std::getenv("VIEWER_BINARY_DIR");
  return env && *env ? env : VIEWER_TEST_BINARY_DIR;
}

// The environment without the given variables.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool drop = false;
    for (auto& name : names) drop = drop || entry.rfind(name + "=", 0) == 0;
    if (!drop) out.push_back(entry);
  }
  return out;
}

using test_support::Spawn;

// The local portal on a free loopback port, stopped with the object.
class Portal {
 public:
  explicit Portal(const testsupport::TempDir& dir) : out_(dir / "portal.out"), log_(dir / "portal.log") {
    pid_ = Spawn({BinaryDir() + "/bin/portal", "--port", "0", "--log", log_}, out_);
    const std::string listening = "listening on ";
    for (int i = 0; i < 200 && pid_ > 0 && port_ == 0; ++i) {
      auto text = engine::files::ReadAllText(out_).value_or("");
      if (auto at = text.find(listening); at != std::string::npos) port_ = std::atoi(text.c_str() + at + listening.size());
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    return Run({"--headless", "--frames", "600", "--fixed-dt", "0.0166667", "--data-dir", data, "--assets", assets,
                "--script", script},
               log);
  }
  // Runs build/bin/viewer with these arguments to its end; its exit status, and its console
  // output in `log`.
  int Run(const std::vector<std::string>& args, std::string& log, const std::vector<std::string>* env = nullptr) {
    const std::string logFile = temp / "viewer.log";
    // Verbose: the scene loads are debug lines, and keys must stay out of those too.
    std::vector<std::string> argv{BinaryDir() + "/bin/viewer", "--verbose"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = Spawn(argv, logFile, env);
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
  // The console is what a person reads: the script's events and what they led to, without
  // the per-pano and per-request details, which are debug lines.
  EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 20) << log;
  for (const char* detail : {"[D] ", "Param 0", "Scroll init", "portal headers", "unchanged", "xr: ", "scene 1 loaded"})
    EXPECT_EQ(log.find(detail), std::string::npos) << detail << "\n" << log;
}

// Without the portal the console says once what failed and what the viewer does about it,
// however many passes fail; a warning always carries its reason.
TEST_F(StartupRunTest, WithoutThePortalTheConsoleSaysOnceWhatFailedAndWhatTheViewerDoes) {
  int port = 0;
  {
    Portal gone(temp);  // a port nothing listens on once it stops
    port = gone.port();
  }
  ASSERT_GT(port, 0);
  PointGatewayAt(port);
  const std::string logFile = temp / "offline.log";
  // 40 s of app time: eight sync passes, and the narration player's retries every 5 s.
  pid_t pid = Spawn({BinaryDir() + "/bin/viewer", "--headless", "--frames", "2400", "--fixed-dt", "0.0166667",
                     "--data-dir", data, "--assets", assets, "--script",
                     std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/headless.script"},
                    logFile);
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string log = engine::files::ReadAllText(logFile).value_or("");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  auto count = [&](const std::string& part) {
    int n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("cannot be reached for the tour list"), 1) << log;
  EXPECT_EQ(count("the cached tours are shown and it is asked again in 5 s"), 1) << log;
  EXPECT_EQ(count("narration.mp3 due to an error: "), 1) << log;
  EXPECT_EQ(count("[W] the tutorial could not be loaded: it is skipped and runs at the next start"), 1) << log;
  EXPECT_NE(log.find("Viewing pano courtyard"), std::string::npos) << log;
  // One line a message, each warning with its reason after the colon.
  size_t start = 0;
  for (size_t end = log.find('\n'); end != std::string::npos; start = end + 1, end = log.find('\n', start)) {
    const std::string line = log.substr(start, end - start);
    EXPECT_EQ(line.rfind("[", 0), 0u) << "a message broken over lines: " << line << "\n" << log;
    if (line.rfind("[W]", 0) == 0 || line.rfind("[E]", 0) == 0) {
      const auto last = line.find_last_not_of(' ');
      EXPECT_NE(line[last], ':') << "a warning without its reason: " << line;
    }
  }
}

// The R key in the viewer scene photographs the view into the shared storage's screenshot
// folder, as a JPEG of the screen's size.
TEST_F(StartupRunTest, TheRKeyPhotographsTheViewIntoTheScreenshotFolder) {
  Portal portal(temp);
  ASSERT_GT(portal.port(), 0);
  PointGatewayAt(portal.port());
  ASSERT_TRUE(engine::files::WriteAllText(script, "1.0 click ConsentYesButton\n7.0 click SkipButton\n9.0 key R\n"));
  const std::string storage = temp / "sdcard";
  std::filesystem::create_directories(storage);
  std::string log;
  ASSERT_EQ(Run({"--headless", "--frames", "600", "--fixed-dt", "0.0166667", "--size", "270x480", "--data-dir", data,
                 "--assets", assets, "--storage-dir", storage, "--script", script},
                log),
            0)
      << log;
  std::vector<std::filesystem::path> shots;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(storage + "/Oculus/Screenshots", ec)) shots.push_back(e.path());
  ASSERT_EQ(shots.size(), 1u) << log;
  EXPECT_EQ(shots[0].extension(), ".jpg");
  auto bytes = engine::files::ReadAllBytes(shots[0].string());
  ASSERT_TRUE(bytes);
  auto decoded = engine::image::DecodeJpeg(*bytes, 3);
  ASSERT_TRUE(decoded) << decoded.error;
  EXPECT_EQ(decoded.image.width, 270);
  EXPECT_EQ(decoded.image.height, 480);
}

// What a person meets on a first try: each mistake is refused at start with one line that
// says what is wrong, and exit status 2.
TEST_F(StartupRunTest, BadArgumentsAreRefusedAtStartWithTheReason) {
  const std::string plainFile = temp / "plain-file";
  ASSERT_TRUE(engine::files::WriteAllText(plainFile, "x"));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases{
      {{"--help"}, 0, "usage: viewer"},
      {{"--frobnicate"}, 2, "viewer: unknown option --frobnicate (see --help)"},
      {{"--probe-url", "127.0.0.1:8765/generate_204"}, 2,
       "viewer: --probe-url takes an http or https address (got 127.0.0.1:8765/generate_204) (see --help)"},
      {{"--probe-url", "http://"}, 2, "--probe-url takes an http or https address"},
      {{"--link", "tours.example/share?galleryId=x"}, 2, "--link takes an http or https address"},
      {{"--headless", "--assets", temp / "no-assets"}, 2,
       "viewer: cannot use the assets folder \"" + (temp / "no-assets") + "\": No such file or directory"},
      {{"--headless", "--assets", plainFile}, 2,
       "viewer: cannot use the assets folder \"" + plainFile + "\": Not a directory"},
      {{"--headless", "--frames"}, 2, "viewer: --frames needs a value"},
      {{"--frames", "abc"}, 2, "--frames takes a whole number of frames of at least 1 (got abc)"},
      {{"--frames", "-1"}, 2, "--frames takes a whole number of frames of at least 1 (got -1)"},
      {{"--frames", "0"}, 2, "--frames takes a whole number"},
      {{"--frames", "5x"}, 2, "--frames takes a whole number"},
      {{"--size", "540x960abc"}, 2, "--size takes WxH in whole pixels, e.g. 540x960 (got 540x960abc)"},
      {{"--size", "0x960"}, 2, "--size takes WxH"},
      {{"--size", "99999999999x10"}, 2, "--size takes WxH"},
      {{"--fixed-dt", "nan"}, 2, "--fixed-dt takes seconds per frame, more than 0 and at most 10 (got nan)"},
      {{"--fixed-dt", "-0.1"}, 2, "--fixed-dt takes seconds per frame"},
      {{"--data-dir", ""}, 2, "--data-dir needs a folder (an empty one would be the file-system root)"},
      {{"--headless", "--data-dir", plainFile + "/data"}, 2,
       "viewer: cannot use the data folder \"" + plainFile + "/data\": Not a directory"},
      {{"--headless", "--screenshot", temp / "missing/shot.png"}, 2,
       "cannot write the screenshot \"" + (temp / "missing/shot.png") + "\": the folder \"" + (temp / "missing") +
           "\" does not exist"},
      {{"--headless", "--screenshot", temp.path()}, 2, "is a folder"},
      {{"--headless", "--log-file", temp / "missing/viewer.log"}, 2,
       "cannot open the log file \"" + (temp / "missing/viewer.log") + "\": No such file or directory"},
      {{"--headless", "--script", temp / "no-script.txt"}, 2,
       "cannot read the script file \"" + (temp / "no-script.txt") + "\": no such file"},
      // Larger than the renderer's largest render target: found once it starts, still refused.
      {{"--headless", "--size", "100000x100000"}, 2, "--size 100000x100000 is larger than the renderer can make"},
      {{"--safe-area", "0,40,540"}, 2, "--safe-area takes X,Y,W,H in whole pixels inside the --size screen (got 0,40,540)"},
      {{"--size", "270x480", "--safe-area", "0,40,270,480"}, 2, "--safe-area takes X,Y,W,H"},
      {{"--safe-area", "-1,0,100,100"}, 2, "--safe-area takes X,Y,W,H"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--data-dir", data, "--assets", assets};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string out;
    std::string shown;
    for (auto& a : c.args) shown += "[" + a + "] ";
    EXPECT_EQ(Run(args, out), c.status) << shown << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << shown << out;
    if (c.status != 0) {
      EXPECT_EQ(out.find("scene 0 loaded"), std::string::npos) << shown << out;  // nothing ran
    }
    // A mistake in the command's form is one line that points to --help.
    if (out.find("(see --help)") != std::string::npos)
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << shown << out;
  }
  std::string out;
  auto badLevel = EnvironmentWithout({"VIEWER_LOG_LEVEL"});
  badLevel.push_back("VIEWER_LOG_LEVEL=loud");
  EXPECT_EQ(Run({"--headless", "--frames", "3", "--data-dir", data, "--assets", assets}, out, &badLevel), 2) << out;
  EXPECT_NE(out.find("viewer: VIEWER_LOG_LEVEL takes debug, info, warning or error (got loud)"), std::string::npos)
      << out;
  EXPECT_FALSE(engine::files::FileExists(temp / "missing"));
  EXPECT_FALSE(engine::files::FileExists("/checksum"));
}

// --help has a line for every option the README lists, and the README one for every option
// --help shows.
TEST_F(StartupRunTest, HelpAndTheReadmeListTheSameOptions) {
  std::string help;
  ASSERT_EQ(Run({"--help"}, help), 0) << help;
  auto options = [](const std::string& text, const std::string& before) {
    std::set<std::string> found;
    for (size_t at = text.find(before + "--"); at != std::string::npos; at = text.find(before + "--", at + 1)) {
      size_t start = at + before.size(), end = start;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
      found.insert(text.substr(start, end - start));
    }
    return found;
  };
  const auto inHelp = options(help, "\n  ");
  const auto inReadme =
      options(engine::files::ReadAllText(std::string(VIEWER_TEST_SOURCE_DIR) + "/README.md").value_or(""), "\n- `");
  EXPECT_GE(inHelp.size(), 15u) << help;
  EXPECT_EQ(inHelp, inReadme) << help;
}

// The console shows information from the info level up; --verbose and VIEWER_LOG_LEVEL
// choose another level.
TEST_F(StartupRunTest, TheLogLevelChoosesWhatTheConsoleShows) {
  const std::vector<std::string> args{"--headless", "--frames", "3", "--data-dir", data, "--assets", assets};
  auto run = [&](const std::vector<std::string>& extra, const char* level) {
    auto env = EnvironmentWithout({"VIEWER_LOG_LEVEL"});
    if (level) env.push_back(std::string("VIEWER_LOG_LEVEL=") + level);
    std::vector<std::string> argv{BinaryDir() + "/bin/viewer"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), extra.begin(), extra.end());
    const std::string logFile = temp / "level.log";
    pid_t pid = Spawn(argv, logFile, &env);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return engine::files::ReadAllText(logFile).value_or("");
  };
  const std::string plain = run({}, nullptr);
  EXPECT_NE(plain.find("[I] quit after 3 frames"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("[D] "), std::string::npos) << plain;
  for (const std::string& verbose : {run({"--verbose"}, nullptr), run({}, "debug"), run({"--verbose"}, "error")})
    EXPECT_NE(verbose.find("[D] scene 0 loaded"), std::string::npos) << verbose;
  const std::string quiet = run({}, "Warning");
  EXPECT_EQ(quiet.find("[I] "), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("[D] "), std::string::npos) << quiet;
  // The log file follows the same level.
  const std::string file = temp / "viewer-file.log";
  run({"--log-file", file}, nullptr);
  const std::string written = engine::files::ReadAllText(file).value_or("");
  EXPECT_NE(written.find("[I] quit after 3 frames"), std::string::npos) << written;
  EXPECT_EQ(written.find("[D] "), std::string::npos) << written;
}

TEST_F(StartupRunTest, WithoutADisplayTheWindowedRunSaysSoAndRunsHeadless) {
  // No display named; and SDL's window-in-memory driver, which shows nothing.
  auto noDisplay = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  auto offscreen = noDisplay;
  offscreen.push_back("SDL_VIDEODRIVER=offscreen");
  for (const auto* env : {&noDisplay, &offscreen}) {
    std::string out;
    ASSERT_EQ(Run({"--frames", "3", "--fixed-dt", "0.02", "--data-dir", data, "--assets", assets}, out, env), 0) << out;
    EXPECT_NE(out.find("renderer: no window: no display"), std::string::npos) << out;
    EXPECT_NE(out.find("no window could be opened; running headless"), std::string::npos) << out;
    EXPECT_NE(out.find("quit after 3 frames"), std::string::npos) << out;
  }
}

// The screenshot is written in the format its name asks for; the console keeps one line
// per message (traces only go to a log file); an assets folder without settings warns.
TEST_F(StartupRunTest, ScreenshotsTakeTheFormatOfTheirNameAndAnEmptyAssetsFolderWarns) {
  const std::string empty = temp / "empty-assets";
  ASSERT_TRUE(engine::files::CreateDirectories(empty));
  struct Case {
    const char* name;
    std::vector<uint8_t> magic;
  };
  for (const Case& c : {Case{"shot.jpg", {0xFF, 0xD8, 0xFF}}, Case{"shot.JPEG", {0xFF, 0xD8, 0xFF}},
                        Case{"shot.png", {0x89, 'P', 'N', 'G'}}}) {
    const std::string shot = temp / c.name;
    std::string out;
    ASSERT_EQ(Run({"--headless", "--frames", "3", "--fixed-dt", "0.02", "--data-dir", data, "--assets", empty,
                   "--screenshot", shot},
                  out),
              0)
        << out;
    auto bytes = engine::files::ReadAllBytes(shot).value_or(std::vector<uint8_t>{});
    ASSERT_GE(bytes.size(), c.magic.size()) << c.name;
    EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin())) << c.name;
    EXPECT_NE(out.find("[W] AppSettings: neither Settings/AppSettings.json"), std::string::npos) << out;
    EXPECT_EQ(out.find("AppSettings loaded"), std::string::npos) << out;
    EXPECT_EQ(out.find("    at "), std::string::npos) << out;
  }
}

}  // namespace

// The hidden developer panel in the running viewer: ten quick presses on its corner unlock
// it, a switch changes a developer setting, "Save" writes it, and the next start reads it
// back (the same switch then turns it off again).
TEST_F(StartupRunTest, TheDeveloperPanelSavesASwitchThatTheNextStartReadsBack) {
  Portal portal(temp);
  ASSERT_GT(portal.port(), 0);
  PointGatewayAt(portal.port());
  std::string steps = "1.0 click ConsentYesButton\n7.0 click SkipButton\n";
  for (int i = 0; i < 10; ++i) steps += std::to_string(10.0 + 0.2 * i) + " click DevModeActivation\n";
  steps += "12.2 click AcknowledgeButton\n12.6 click FpsToggle\n13.0 click SaveButton\n";
  ASSERT_TRUE(engine::files::WriteAllText(script, steps));
  auto fpsBoxSaved = [&] {
    auto saved = nlohmann::json::parse(File("devSettings.json"), nullptr, false);
    EXPECT_TRUE(saved.is_object()) << File("devSettings.json");
    return saved.is_object() && saved.value("_fpsDisplay", false);
  };
  // Coarse frames keep the two runs short; the presses stay frames apart.
  const std::vector<std::string> args{"--headless", "--frames", "280", "--fixed-dt", "0.05",
                                      "--data-dir", data,       "--assets", assets,     "--script", script};
  std::string log;
  ASSERT_EQ(Run(args, log), 0) << log;
  size_t presses = 0;
  for (auto at = log.find("script: click DevModeActivation"); at != std::string::npos;
       at = log.find("script: click DevModeActivation", at + 1))
    ++presses;
  EXPECT_EQ(presses, 10u) << log;
  ASSERT_NE(log.find("script: click SaveButton"), std::string::npos) << log;
  EXPECT_TRUE(fpsBoxSaved());
  EXPECT_NE(Prefs().value("FirstDevmodeActivation", ""), "");

  ASSERT_EQ(Run(args, log), 0) << log;
  EXPECT_FALSE(fpsBoxSaved());
}

// A phone with a notch and a gesture bar: the burger menu over the pano (the HUD closed by
// opening a tile) keeps clear of the bottom inset, at its reference size for the screen.
TEST_F(StartupRunTest, TheBurgerMenuKeepsToThePhonesSafeArea) {
  Portal portal(temp);
  ASSERT_GT(portal.port(), 0);
  PointGatewayAt(portal.port());
  ASSERT_TRUE(engine::files::WriteAllText(script, "1.0 click ConsentYesButton\n7.0 click SkipButton\n"
                                                  "12.0 click TutorialSkipButton\n14.0 click Tile_interior\n"));
  auto shoot = [&](const std::vector<std::string>& extra, const std::string& name) {
    const std::string shot = temp / name;
    std::vector<std::string> args{"--headless", "--frames", "960", "--fixed-dt", "0.0166667", "--size", "270x480",
                                  "--data-dir", temp / ("data-" + name), "--assets", assets, "--script", script,
                                  "--screenshot", shot};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string log;
    EXPECT_EQ(Run(args, log), 0) << log;
    auto decoded = engine::image::DecodeFile(shot);
    EXPECT_TRUE(decoded) << log;
    return decoded ? decoded.image : engine::image::Image{};
  };
  const auto plain = shoot({}, "plain.png");
  const auto notched = shoot({"--safe-area", "0,24,270,416"}, "notched.png");
  ASSERT_GT(plain.width, 0);
  ASSERT_GT(notched.width, 0);
  // The burger button (60 units at 270/520 pixels a unit, 20 units in from the corner),
  // sampled in the blue band under its icon's three lines: at the screen's bottom right, or
  // 40 pixels higher over the gesture bar.
  auto isButton = [](const engine::image::Image& image, int x0, int y0) {
    double sum[3] = {0, 0, 0};
    for (int y = y0; y < y0 + 6; ++y)
      for (int x = x0; x < x0 + 6; ++x)
        for (int c = 0; c < 3; ++c) sum[c] += image.At(x, y)[c];
    // The button's blue (51, 117, 217), blended at the icon's edges; the pano there is brown.
    return sum[2] / 36 > 150 && sum[2] / 36 - sum[0] / 36 > 80;
  };
  EXPECT_TRUE(isButton(plain, 240, 464));
  EXPECT_FALSE(isButton(plain, 240, 424));
  EXPECT_TRUE(isButton(notched, 240, 424));
  EXPECT_FALSE(isButton(notched, 240, 464)) << "the button is still over the gesture bar";
}
