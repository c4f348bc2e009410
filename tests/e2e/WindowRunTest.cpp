// The viewer in a window under a window manager on a landscape screen (Xvfb with openbox),
// driven as a person drives it: pointer clicks (xdotool) where the root window's screenshot
// shows the buttons, not by names. The frame must keep the phone's aspect between black
// bars, and each click must act.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/image/Codec.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

constexpr int kScreenW = 1600, kScreenH = 1000;

std::string BinaryDir() {
  const char* env = std::getenv("VIEWER_BINARY_DIR");
  return env && *env ? env : VIEWER_TEST_BINARY_DIR;
}

std::string Which(const std::string& tool) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (access((std::string(dir) + "/" + tool).c_str(), X_OK) == 0) return std::string(dir) + "/" + tool;
  return {};
}

// Started on `display` (none: no display), with the dummy sound driver.
pid_t Spawn(const std::vector<std::string>& args, const std::string& output, const std::string& display = "") {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("SDL_AUDIODRIVER=dummy");
  return test_support::Spawn(args, output, &env);
}

int RunToEnd(const std::vector<std::string>& args, const std::string& output, const std::string& display = "") {
  pid_t pid = Spawn(args, output, display);
  if (pid <= 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return done();
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  int cx() const { return (x0 + x1) / 2; }
  int cy() const { return (y0 + y1) / 2; }
};

const uint8_t* Px(const engine::image::Image& im, int x, int y) {
  return &im.pixels[(static_cast<size_t>(y) * im.width + x) * im.channels];
}
// The viewer's buttons are this blue.
bool IsButtonBlue(const uint8_t* p) { return p[2] > 170 && p[0] < 110 && p[1] > 80 && p[1] < 170; }

// The blue buttons of a picture, top to bottom: rows of blue runs grouped into boxes.
std::vector<Box> BlueButtons(const engine::image::Image& im) {
  std::vector<Box> boxes;
  Box current;
  int gap = 0;
  for (int y = 0; y < im.height; ++y) {
    Box row;
    for (int x = 0; x < im.width; ++x)
      if (IsButtonBlue(Px(im, x, y))) row.x0 = std::min(row.x0, x), row.x1 = std::max(row.x1, x);
    if (!row.empty() && row.width() > im.width / 20) {
      current.x0 = std::min(current.x0, row.x0), current.x1 = std::max(current.x1, row.x1);
      current.y0 = std::min(current.y0, y), current.y1 = y;
      gap = 0;
    } else if (!current.empty() && ++gap > 2) {
      if (current.height() > 8) boxes.push_back(current);
      current = Box{};
    }
  }
  if (!current.empty() && current.height() > 8) boxes.push_back(current);
  return boxes;
}

// The bounding box of what is not black.
Box Lit(const engine::image::Image& im) {
  Box b;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const uint8_t* p = Px(im, x, y);
      if (p[0] > 12 || p[1] > 12 || p[2] > 12) b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    }
  return b;
}

// Where a run by names tapped each object: "script: click NAME (a tap at X Y)" lines.
std::map<std::string, glm::ivec2> TapsOf(const std::string& log) {
  std::map<std::string, glm::ivec2> taps;
  const std::string head = "script: click ";
  for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
    const size_t nameEnd = log.find(' ', at + head.size());
    const size_t open = log.find("(a tap at ", at);
    if (nameEnd == std::string::npos || open == std::string::npos) break;
    int x = 0, y = 0;
    if (std::sscanf(log.c_str() + open, "(a tap at %d %d)", &x, &y) == 2)
      taps[log.substr(at + head.size(), nameEnd - at - head.size())] = {x, y};
  }
  return taps;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Mean absolute difference of two pictures' rows [y0, y1) (the same size).
double RowsApart(const engine::image::Image& a, const engine::image::Image& b, int y0, int y1) {
  double sum = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < a.width; ++x, ++n)
      for (int c = 0; c < 3; ++c) sum += std::abs(int(Px(a, x, y)[c]) - int(Px(b, x, y)[c])) / 3.0;
  return n ? sum / n : 255;
}

// The part of a screenshot inside the box, resized to w x h (nearest pixel).
engine::image::Image Crop(const engine::image::Image& im, const Box& box, int w, int h) {
  auto out = engine::image::Image::Make(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = std::min(box.x0 + x * box.width() / w, im.width - 1);
      const int sy = std::min(box.y0 + y * box.height() / h, im.height - 1);
      std::copy_n(Px(im, sx, sy), 3, &out.pixels[(static_cast<size_t>(y) * w + x) * 3]);
    }
  return out;
}

class WindowRunTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string data = temp / "data", assets = temp / "assets";
  std::string display;
  pid_t xvfb = -1, wm = -1, portal = -1, viewer = -1;
  int port = 0;

  void TearDown() override {
    Stop(viewer);
    Stop(wm);
    Stop(portal);
    Stop(xvfb);
  }

  // Xvfb on the first free display number; empty when none started.
  std::string StartScreen() {
    for (int n = 90; n < 160; ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
      xvfb = Spawn({Which("Xvfb"), ":" + std::to_string(n), "-screen", "0",
                    std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24", "-nolisten", "tcp"},
                   temp / "xvfb.out");
      if (WaitFor([&] { return std::filesystem::exists(socket); }, 10)) return ":" + std::to_string(n);
      Stop(xvfb);  // another server took the number meanwhile
    }
    return {};
  }

  std::optional<engine::image::Image> Shot(const std::string& name) {
    const std::string path = temp / name;
    if (RunToEnd({Which("import"), "-window", "root", path}, temp / "import.out", display) != 0) return std::nullopt;
    auto decoded = engine::image::DecodeFile(path);
    if (!decoded) return std::nullopt;
    // Kept for a person to look at when the test fails.
    if (const char* keep = std::getenv("VIEWER_TEST_KEEP_SHOTS"); keep && *keep)
      std::filesystem::copy_file(path, std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing);
    return std::move(decoded.image);
  }

  void Key(const std::string& key) {
    ASSERT_EQ(RunToEnd({Which("xdotool"), "key", key}, temp / "xdotool.out", display), 0);
  }
  void Click(int x, int y) {
    ASSERT_EQ(RunToEnd({Which("xdotool"), "mousemove", std::to_string(x), std::to_string(y), "click", "1"},
                       temp / "xdotool.out", display),
              0);
  }

  std::string Log() { return engine::files::ReadAllText(temp / "viewer.log").value_or(""); }

  // The tools this journey needs; false (and the test skipped) without one.
  static std::string MissingTool() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "import"})
      if (Which(tool).empty()) return tool;
    return {};
  }

  // The local portal on the sample tour, as scripts/run starts it, with a copy of the assets
  // pointing at it.
  void Serve() {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    portal = Spawn({BinaryDir() + "/bin/portal", "--port", "0", "--root",
                    std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour", "--log", temp / "portal.log"},
                   temp / "portal.out");
    ASSERT_TRUE(WaitFor([&] {
      auto text = engine::files::ReadAllText(temp / "portal.out").value_or("");
      auto at = text.find("listening on ");
      if (at != std::string::npos) port = std::atoi(text.c_str() + at + 13);
      return port > 0;
    }, 10));
    const std::string settingsPath = assets + "/Settings/AppSettings.json";
    auto settings = nlohmann::json::parse(engine::files::ReadAllText(settingsPath).value());
    settings["GatewayUrl"] = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(engine::files::WriteAllText(settingsPath, settings.dump()));
    common = {"--assets", assets, "--probe-url", "http://127.0.0.1:" + std::to_string(port) + "/generate_204"};
  }

  // A headless run by names of `seconds` of app time; its log. Its last frame is NAME.png.
  std::string Headless(const std::string& name, const std::string& steps, double seconds) {
    const std::string script = temp / (name + ".script");
    EXPECT_TRUE(engine::files::WriteAllText(script, steps));
    std::vector<std::string> a{BinaryDir() + "/bin/viewer", "--headless", "--data-dir", temp / ("data-" + name),
                               "--frames", std::to_string(static_cast<int>(seconds * 60)), "--fixed-dt", "0.0166667",
                               "--script", script, "--screenshot", temp / (name + ".png")};
    a.insert(a.end(), common.begin(), common.end());
    EXPECT_EQ(RunToEnd(a, temp / (name + ".log")), 0) << engine::files::ReadAllText(temp / (name + ".log")).value_or("");
    return engine::files::ReadAllText(temp / (name + ".log")).value_or("");
  }

  // The viewer in a window on a fresh screen, under openbox or under no window manager.
  void Launch(bool withWindowManager) {
    display = StartScreen();
    ASSERT_FALSE(display.empty()) << "no Xvfb display could be started";
    if (withWindowManager) {
      wm = Spawn({Which("openbox")}, temp / "openbox.out", display);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::vector<std::string> args{BinaryDir() + "/bin/viewer", "--data-dir", data, "--storage-dir", data + "/sdcard",
                                  "--log-file", temp / "viewer.log", "--verbose"};  // the steps it waits for are debug lines
    args.insert(args.end(), common.begin(), common.end());
    viewer = Spawn(args, temp / "viewer.out", display);
    ASSERT_GT(viewer, 0);
  }

  // The splash asks for full screen: the frame fills the height at its own aspect, bars
  // beside it, and the consent question's "Yes" is the flat render's, only scaled. Sets the
  // frame's place on the screen and the "Yes" button's box.
  void ExpectConsentFitted(const engine::image::Image& flatConsent, Box* yes) {
    const auto flatButtons = BlueButtons(flatConsent);
    ASSERT_EQ(flatButtons.size(), 2u) << "the flat consent question has Yes and No";
    std::optional<engine::image::Image> shot;
    ASSERT_TRUE(WaitFor([&] {
      shot = Shot("consent.png");
      return shot && Log().find("window: full screen") != std::string::npos && BlueButtons(*shot).size() == 2;
    }, 90)) << Log();
    const auto buttons = BlueButtons(*shot);
    scale = static_cast<double>(kScreenH) / flatConsent.height;  // 1000 / 960
    const int frameW = static_cast<int>(std::lround(flatConsent.width * scale));
    frame = Box{(kScreenW - frameW) / 2, 0, (kScreenW - frameW) / 2 + frameW - 1, kScreenH - 1};
    const Box lit = Lit(*shot);
    EXPECT_GE(lit.x0, frame.x0 - 2) << "the left bar is black";
    EXPECT_LE(lit.x1, frame.x1 + 3) << "the right bar is black";
    // Not stretched wide: the button's width to height is the flat render's.
    const double flatAspect = static_cast<double>(flatButtons[0].width()) / flatButtons[0].height();
    const double shownAspect = static_cast<double>(buttons[0].width()) / buttons[0].height();
    EXPECT_NEAR(shownAspect / flatAspect, 1.0, 0.05) << buttons[0].width() << "x" << buttons[0].height();
    EXPECT_NEAR(buttons[0].cx(), frame.x0 + flatButtons[0].cx() * scale, 4);
    EXPECT_NEAR(buttons[0].cy(), flatButtons[0].cy() * scale, 4);
    *yes = buttons[0];
  }

  std::vector<std::string> common;
  Box frame;
  double scale = 1;
};

TEST_F(WindowRunTest, AFullScreenWindowKeepsThePhonesAspectAndClicksLandOnWhatIsDrawn) {
  if (auto missing = MissingTool(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/setup installs it)";
  ASSERT_NO_FATAL_FAILURE(Serve());

  // The flat renders of the same screens, headless: the consent question, and the landing
  // pano once the tutorial is skipped; and a run by names, whose log says where each control
  // was tapped, for the clicks below to find them on the screen.
  const std::string start = "1.0 click ConsentYesButton\n7.0 click SkipButton\n12.0 click TutorialSkipButton\n";
  Headless("flat-consent", "", 2);
  Headless("flat-landing", start, 12.8);
  const std::string byNames = Headless(
      "names", start + "13.0 click PageForwardButton\n14.5 click Tile_courtyard\n22.0 key Escape\n"
                       "23.5 click PageForwardButton\n24.7 click PageForwardButton\n25.9 click PageForwardButton\n"
                       "27.1 click Tile_city-walk\n28.1 click VRYesButton\n",
      29);
  auto taps = TapsOf(byNames);
  for (const char* name : {"TutorialSkipButton", "PageForwardButton", "Tile_courtyard", "Tile_city-walk", "VRYesButton"})
    ASSERT_TRUE(taps.count(name)) << name << " was not tapped in the run by names\n" << byNames;
  auto flatConsent = engine::image::DecodeFile(temp / "flat-consent.png");
  auto flatLanding = engine::image::DecodeFile(temp / "flat-landing.png");
  ASSERT_TRUE(flatConsent && flatLanding);
  const int fw = flatConsent.image.width, fh = flatConsent.image.height;

  ASSERT_NO_FATAL_FAILURE(Launch(true));
  Box yes;
  ASSERT_NO_FATAL_FAILURE(ExpectConsentFitted(flatConsent.image, &yes));
  std::optional<engine::image::Image> shot;
  const int frameX = frame.x0, frameW = frame.width();
  // A frame point on the screen.
  auto onScreen = [&](glm::ivec2 p) {
    return glm::ivec2(frameX + static_cast<int>(std::lround((p.x + 0.5) * scale)),
                      static_cast<int>(std::lround((p.y + 0.5) * scale)));
  };
  auto clickAt = [&](const std::string& name) {
    const glm::ivec2 p = onScreen(taps[name]);
    Click(p.x, p.y);
  };
  auto logged = [&](const std::string& line, int times) {
    return WaitFor([&] { return Count(Log(), line) >= times; }, 60);
  };

  // A click on the drawn "Yes" answers the question: the sign-in dialog follows.
  Click(yes.cx(), yes.cy());
  ASSERT_TRUE(WaitFor([&] {
    shot = Shot("login.png");
    return shot && BlueButtons(*shot).size() == 3;
  }, 60)) << Log();
  // "Skip", the second button, goes on to the viewer.
  const Box skip = BlueButtons(*shot)[1];
  Click(skip.cx(), skip.cy());
  ASSERT_TRUE(logged("Viewing pano interior", 1)) << Log();

  // The tutorial's skip button once it has faded in; its click takes the tutorial away.
  const glm::ivec2 skipAt = onScreen(taps["TutorialSkipButton"]);
  ASSERT_TRUE(WaitFor([&] {
    shot = Shot("tutorial.png");
    return shot && IsButtonBlue(Px(*shot, skipAt.x, skipAt.y));
  }, 30)) << "the tutorial's skip button is not drawn where it is tapped\n" << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  clickAt("TutorialSkipButton");
  ASSERT_TRUE(WaitFor([&] {
    shot = Shot("landing.png");
    return shot && !IsButtonBlue(Px(*shot, skipAt.x, skipAt.y));
  }, 20)) << Log();
  // The landing pano above the HUD is the flat render's, at the phone's aspect.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  shot = Shot("landing.png");
  ASSERT_TRUE(shot);
  const auto shown = Crop(*shot, frame, fw, fh);
  EXPECT_LT(RowsApart(shown, flatLanding.image, 0, fh * 2 / 5), 12.0) << "the landing pano differs from its flat render";

  // A page on, the courtyard's tile opens it; the warp by its door leads to the city.
  clickAt("PageForwardButton");
  ASSERT_TRUE(logged("Scroll init", 2)) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  clickAt("Tile_courtyard");
  ASSERT_TRUE(logged("Viewing pano courtyard", 1)) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  const glm::ivec2 warp = onScreen({270, 535});
  Click(warp.x, warp.y);
  ASSERT_TRUE(logged("Viewing pano city", 1)) << Log();

  // The back key opens the HUD; three pages on, the sample tour's tile asks for the mode,
  // and VR mode turns the phone: the frame is landscape, two eyes side by side.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  Key("Escape");
  ASSERT_TRUE(logged("[HUD] open", 2)) << Log();
  for (int page = 0; page < 3; ++page) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    clickAt("PageForwardButton");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  clickAt("Tile_city-walk");
  // The mode question: its VR button is drawn where the run by names tapped it.
  const glm::ivec2 vrAt = onScreen(taps["VRYesButton"]);
  ASSERT_TRUE(WaitFor([&] {
    shot = Shot("question.png");
    return shot && IsButtonBlue(Px(*shot, vrAt.x, vrAt.y));
  }, 30)) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  clickAt("VRYesButton");
  ASSERT_TRUE(logged("screen: turned to landscape", 1)) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  shot = Shot("vr.png");
  ASSERT_TRUE(shot);
  const Box vrLit = Lit(*shot);
  // 960x540 fitted into 1600x1000: the full width, 900 rows, bars above and below.
  EXPECT_LE(vrLit.x0, 4);
  EXPECT_GE(vrLit.x1, kScreenW - 5);
  EXPECT_GE(vrLit.y0, 50 - 3);
  EXPECT_LE(vrLit.y1, 950 + 3);
  const Box left{0, 50, kScreenW / 2 - 1, 949}, right{kScreenW / 2, 50, kScreenW - 1, 949};
  EXPECT_LT(RowsApart(Crop(*shot, left, 400, 450), Crop(*shot, right, 400, 450), 0, 450), 25.0)
      << "the two eyes show one pano side by side";

  // And back: the back key opens the HUD, which leaves VR; the phone turns to portrait.
  Key("Escape");
  ASSERT_TRUE(logged("screen: turned to portrait", 1)) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  shot = Shot("back.png");
  ASSERT_TRUE(shot);
  const Box backLit = Lit(*shot);
  EXPECT_GE(backLit.x0, frameX - 2);
  EXPECT_LE(backLit.x1, frameX + frameW + 2);
}

// Without a window manager the full-screen window still covers the screen and shows the
// whole frame: SDL's own full screen left the window at its size while the frame and the
// pointer were fitted to the screen's.
TEST_F(WindowRunTest, WithoutAWindowManagerTheFullScreenFrameIsWholeAndTakesClicks) {
  if (auto missing = MissingTool(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/setup installs it)";
  ASSERT_NO_FATAL_FAILURE(Serve());
  Headless("flat-consent", "", 2);
  auto flatConsent = engine::image::DecodeFile(temp / "flat-consent.png");
  ASSERT_TRUE(flatConsent);
  ASSERT_NO_FATAL_FAILURE(Launch(false));
  Box yes;
  ASSERT_NO_FATAL_FAILURE(ExpectConsentFitted(flatConsent.image, &yes));
  Click(yes.cx(), yes.cy());
  std::optional<engine::image::Image> shot;
  EXPECT_TRUE(WaitFor([&] {
    shot = Shot("login.png");
    return shot && BlueButtons(*shot).size() == 3;
  }, 60)) << "the click on the drawn Yes did not answer the question\n" << Log();
}

}  // namespace
