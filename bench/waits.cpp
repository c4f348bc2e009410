// What a person waits for in the running viewer, against its floor. Runs build/bin/viewer
// headless in real time with the local portal, through the roads a person takes (first
// start, a tile, a warp, VR mode, pairing, a tour link), and reads the viewer's timeline
// (VIEWER_TIMELINE): each wait runs from the start of the frame on which the input arrived
// (or from the launch) to the presentation of the first frame that shows the result.
// Its floor is what the road must take: the timed steps on it (fades, holds, window
// animations, the viewer's cross-fade, the VR transition, the splash's wait for the link
// status, the geolocation request, the pairing poll that sees the approval, and the frames
// the viewer must wait by count: a texture hand-over's two and the VR start's two, at 60
// frames a second), counted once where they overlap, plus the bare decode of the pano it
// shows (TurboJPEG, the same file). Prints a table of wait, floor, the counted frames'
// share of the floor and ratio, and `ratio X.XX` last: the largest ratio.
//   bench_waits [--quick] [--runs N] [--keep DIR] [--only RUN]
//   (DIR: each run's timeline and log; RUN: one of the runs, e.g. "VR mode")
#include <signal.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/render/Renderer.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using test_support::BinaryDir;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string Source() { return VIEWER_SOURCE_DIR; }

struct Line {
  char kind = 0;
  long long frame = 0;
  double t = 0;
  std::string text;
};

struct Timeline {
  std::vector<Line> lines;
  std::map<long long, double> started, presented;

  static Timeline Read(const std::string& path) {
    Timeline tl;
    std::ifstream in(path);
    std::string s;
    while (std::getline(in, s)) {
      std::istringstream is(s);
      Line l;
      is >> l.kind >> l.frame >> l.t;
      if (!is) continue;
      std::getline(is >> std::ws, l.text);
      if (l.kind == 'S') tl.started[l.frame] = l.t;
      if (l.kind == 'P') tl.presented[l.frame] = l.t;
      tl.lines.push_back(std::move(l));
    }
    return tl;
  }

  // The first line of `kind` at or after `from` whose text starts with `prefix`.
  const Line* Find(char kind, const std::string& prefix, double from = 0) const {
    for (auto& l : lines)
      if (l.kind == kind && l.t >= from && l.text.compare(0, prefix.size(), prefix) == 0) return &l;
    return nullptr;
  }
  double StartOf(const Line& l) const {
    auto it = started.find(l.frame);
    return it != started.end() ? it->second : l.t;
  }
  // The presentation of the frame the line was written in (A lines come after it).
  double PresentOf(const Line& l) const {
    auto it = presented.find(l.frame);
    return it != presented.end() ? it->second : l.t;
  }
};

// One frame at the viewer's target rate.
constexpr double kFrame = 1.0 / 60;

// The frames the viewer waits by count, which no flag can shorten: after a texture is
// handed to its library, the frame after the render event and the frame before the tiles
// are delivered; when VR starts, the frame after the landscape orientation is read and the
// one after that, before the XR loader starts.
std::vector<std::pair<double, double>> CountedFrames(const Timeline& tl) {
  std::vector<std::pair<double, double>> frames;
  for (auto& l : tl.lines) {
    const bool handOver = l.kind == 'M' && l.text == "texture handed over";
    const bool vrStart = l.kind == 'L' && l.text == "xr: ApiDisplayOff off";
    if (handOver || vrStart) frames.emplace_back(l.t, l.t + 2 * kFrame);
  }
  return frames;
}

// A step's interval on the timeline: a fader's step until that fader's next mark, a window's
// animation until it closes, the viewer's cross-fade until it is ready, the VR transition.
std::vector<std::pair<double, double>> TimedSteps(const Timeline& tl) {
  std::vector<std::pair<double, double>> steps;
  std::map<std::string, double> open;  // what runs -> since
  auto begin = [&](const std::string& key, double t) { open[key] = t; };
  auto end = [&](const std::string& key, double t) {
    if (auto it = open.find(key); it != open.end()) {
      steps.emplace_back(it->second, t);
      open.erase(it);
    }
  };
  for (auto& l : tl.lines) {
    if (l.kind != 'M') continue;
    const std::string& m = l.text;
    if (m.rfind("fader ", 0) == 0) {
      const auto sp = m.rfind(' ');
      const std::string fader = m.substr(6, sp - 6), step = m.substr(sp + 1);
      end(fader, l.t);
      if (step == "fade-in" || step == "fade-out" || step == "hold") begin(fader, l.t);
    } else if (m.rfind("window ", 0) == 0) {
      const auto sp = m.rfind(' ');
      const std::string window = m.substr(7, sp - 7), what = m.substr(sp + 1);
      if (what == "close") begin("window " + window, l.t);
      if (what == "closed") end("window " + window, l.t);
    } else if (m == "viewer cross-fade") {
      begin("viewer", l.t);
    } else if (m == "viewer ready") {
      end("viewer", l.t);
    } else if (m == "vr transition start") {
      begin("vr", l.t);
    } else if (m == "vr transition end") {
      end("vr", l.t);
    } else if (m == "geolocation request") {
      begin("geolocation", l.t);
    } else if (m == "geolocation answer") {
      end("geolocation", l.t);
    }
  }
  // The splash's wait for the link status (the invite controller's own delay), from the
  // consent's answer: it is on a road only when it had not resolved by then.
  if (auto asked = tl.Find('M', "splash consent done"))
    if (auto resolved = tl.Find('M', "splash invite resolved")) steps.emplace_back(asked->t, resolved->t);
  return steps;
}

// Length of the union of `steps` clipped to [from, to].
double Covered(std::vector<std::pair<double, double>> steps, double from, double to) {
  for (auto& [a, b] : steps) a = std::max(a, from), b = std::min(b, to);
  std::sort(steps.begin(), steps.end());
  double total = 0, reach = from;
  for (auto& [a, b] : steps) {
    if (b <= a) continue;
    const double s = std::max(a, reach);
    if (b > s) total += b - s;
    reach = std::max(reach, b);
  }
  return total;
}

// The bare decode of a JPEG file to RGBA, the median of five.
double BareDecode(const std::string& path) {
  auto bytes = engine::files::ReadAllBytes(path);
  if (!bytes || bytes->empty()) return 0;
  tjhandle tj = tjInitDecompress();
  int w = 0, h = 0, sub = 0, cs = 0;
  if (tjDecompressHeader3(tj, bytes->data(), bytes->size(), &w, &h, &sub, &cs) != 0) {
    tjDestroy(tj);
    return 0;
  }
  std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const double t0 = Now();
    tjDecompress2(tj, bytes->data(), bytes->size(), out.data(), w, 0, h, TJPF_RGBA, 0);
    times.push_back(Now() - t0);
  }
  tjDestroy(tj);
  std::sort(times.begin(), times.end());
  return times[2];
}

// Seconds to make and start a headless GL context of the viewer's size in this process; 0
// when none could be made.
double GlStart() {
  engine::render::RendererConfig rc;
  rc.headless = true;
  rc.width = 540;
  rc.height = 960;
  const double t0 = Now();
  engine::render::Renderer renderer(rc);
  const bool started = renderer.Start();
  return started ? Now() - t0 : 0;
}

// The bare start of the viewer's process: the program loaded with its libraries (its
// `--help`, which starts nothing) and a headless GL context made and started in a new
// process, as the viewer makes its first one (this bench run again with --gl-start FILE). Each
// the median of five.
double BareStart(const std::string& viewer, const std::string& dir) {
  std::vector<double> loads, gls;
  for (int i = 0; i < 5; ++i) {
    const double t0 = Now();
    const pid_t pid = test_support::Spawn({viewer, "--help"}, "/dev/null");
    if (pid <= 0) return 0;
    waitpid(pid, nullptr, 0);
    loads.push_back(Now() - t0);
    const std::string out = dir + "/gl-start.txt";
    std::error_code ec;
    const pid_t gl = test_support::Spawn(
        {std::filesystem::read_symlink("/proc/self/exe", ec).string(), "--gl-start", out}, "/dev/null");
    if (gl <= 0) return 0;
    waitpid(gl, nullptr, 0);
    gls.push_back(std::atof(engine::files::ReadAllText(out).value_or("0").c_str()));
  }
  std::sort(loads.begin(), loads.end());
  std::sort(gls.begin(), gls.end());
  return loads[2] + gls[2];
}

// Pano id -> its picture: the bundled tour's files and the sample portal tour's.
std::map<std::string, std::string> PanoFiles() {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(Source() + "/assets/PredefinedContent", ec))
    if (e.path().extension() == ".jpg") files[e.path().stem().string()] = e.path().string();
  auto doc = engine::files::ReadAllText(Source() + "/samples/tour/galleries.json");
  if (doc) {
    auto j = json::parse(*doc, nullptr, false);
    if (j.is_object())
      for (auto& g : j.value("Galleries", json::array()))
        for (auto& p : g.value("Panos", json::array()))
          if (p.contains("Content"))
            files[p.value("Id", "")] = Source() + "/samples/tour/content/" + g.value("Id", "") + "/" +
                                       p["Content"].value("Id", "");
  }
  return files;
}

struct Wait {
  std::string name;
  double wait = 0, floor = 0;
  double frames = 0;  // the counted frames' share of the floor
  bool reached = false;
};

struct Road {
  std::string name;
  // The input's log line ("script: click X"), or empty for the launch.
  std::string input;
  // What shows the result: a watched object appearing ("A", name), or a pano in view.
  char endKind;
  std::string end;
  bool pano = false;  // the result is a pano: its decode joins the floor, a cover must be gone
};

// One viewer run: its own data folder, the script, extra arguments; the timeline it wrote.
struct Run {
  std::string name, script;
  std::vector<std::string> args;
  std::vector<Road> roads;
  double seconds;
  bool pair = false;  // approve the pairing code once it is asked for
  bool laterStart = false;  // the analytics question answered and the tutorial seen before
};

double bareStart = 0;  // BareStart(), measured once

Wait Measure(const Timeline& tl, const Road& road, double launched, double approved,
             const std::map<std::string, std::string>& files, const std::map<std::string, double>& bare) {
  Wait w{road.name};
  double start = launched;
  if (road.input == "approval") {
    if (approved <= 0) return w;
    start = approved;
  } else if (!road.input.empty()) {
    auto in = tl.Find('L', road.input);
    if (!in) return w;
    start = tl.StartOf(*in);
  }
  const Line* end = tl.Find(road.endKind, road.end, start);
  if (!end) return w;
  double shown = tl.PresentOf(*end);
  double decode = 0;
  if (road.pano) {
    // The pano the road ends on: the last one put into view by then.
    const Line* inView = nullptr;
    for (auto& l : tl.lines)
      if (l.kind == 'M' && l.t >= start && l.t <= end->t && l.text.rfind("pano in view ", 0) == 0) inView = &l;
    if (!inView) return w;
    const std::string id = inView->text.substr(std::string("pano in view ").size());
    // Under a cover the pano shows once the cover is gone.
    const bool covered = std::any_of(tl.lines.begin(), tl.lines.end(), [&](const Line& l) {
      return l.kind == 'M' && l.t >= start && l.t <= inView->t &&
             (l.text == "fader ContentCover fade-in" || l.text == "fader RadialFader fade-in");
    });
    if (auto cover = tl.Find('M', "cover faded out", inView->t); cover && covered)
      shown = std::max(shown, tl.PresentOf(*cover));
    if (auto f = files.find(id); f != files.end())
      if (auto b = bare.find(f->second); b != bare.end()) decode = b->second;
  }
  w.wait = shown - start;
  auto steps = TimedSteps(tl);
  const double timed = Covered(steps, start, shown);
  for (auto& f : CountedFrames(tl)) steps.push_back(f);
  const double all = Covered(steps, start, shown);
  w.frames = all - timed;
  w.floor = all + decode;
  if (road.input.empty()) {
    // The launch: the bare start, then the splash's frame-by-frame steps before its question
    // (each permission asked and answered, the frames it waits), at the frames' own pace.
    w.floor += bareStart;
    if (auto answer = tl.Find('M', "geolocation answer"))
      w.floor += std::max(0.0, shown - tl.PresentOf(*answer));
  }
  if (road.input == "approval") {
    // The poll that sees the approval comes at the pairing's own interval.
    for (auto& l : tl.lines)
      if (l.kind == 'M' && l.text == "pairing answer 200" && l.t >= start) {
        w.floor += std::max(0.0, l.t - start);
        break;
      }
  }
  w.reached = true;
  return w;
}

bool WriteSettings(const std::string& assets, int portal) {
  const auto path = assets + "/Settings/AppSettings.json";
  auto text = engine::files::ReadAllText(path);
  if (!text) return false;
  auto s = json::parse(*text, nullptr, false);
  if (!s.is_object()) return false;
  s["GatewayUrl"] = "http://127.0.0.1:" + std::to_string(portal);
  // No analytics proxy runs: its address is one nobody listens on.
  s["KafkaRestProxyUrl"] = "http://127.0.0.1:9";
  return engine::files::WriteAllText(path, s.dump());
}

// Where --keep DIR copies each run's timeline and log; empty: nowhere.
std::string keepDir;

std::vector<Wait> RunOnce(const Run& run, const std::map<std::string, std::string>& files,
                          const std::map<std::string, double>& bare) {
  testsupport::TempDir temp;
  const std::string assets = temp / "assets", script = temp / "script.txt", timeline = temp / "timeline.txt",
                    log = temp / "viewer.log";
  std::filesystem::copy(Source() + "/assets", assets, std::filesystem::copy_options::recursive);
  test_support::ServerProcess portal({BinaryDir() + "/bin/portal", "--root", Source() + "/samples/tour"},
                                     temp / "portal.out");
  std::vector<Wait> waits;
  if (portal.port() <= 0 || !WriteSettings(assets, portal.port()) ||
      !engine::files::WriteAllText(script, run.script)) {
    std::fprintf(stderr, "%s: could not set the run up\n", run.name.c_str());
    for (auto& r : run.roads) waits.push_back({r.name});
    return waits;
  }
  if (run.laterStart) {
    engine::files::CreateDirectories(temp / "data");
    engine::files::WriteAllBytes(temp / "data/analyticsConsent", {1});
    engine::files::WriteAllText(temp / "data/prefs.json", R"({"TutorialFirstLaunch":1})");
  }
  std::vector<std::string> args{BinaryDir() + "/bin/viewer", "--headless", "--data-dir", temp / "data",
                                "--storage-dir", temp / "sdcard", "--assets", assets, "--script", script,
                                "--probe-url", "http://127.0.0.1:" + std::to_string(portal.port()) + "/generate_204"};
  args.insert(args.end(), run.args.begin(), run.args.end());
  setenv("VIEWER_TIMELINE", timeline.c_str(), 1);
  setenv("VIEWER_TIMELINE_WATCH", "ConsentDialog,LoginDialog,HUD,TourView", 1);
  const double launched = Now();
  const pid_t viewer = test_support::Spawn(args, log);
  double approved = 0;
  const double until = launched + run.seconds;
  while (Now() < until) {
    int status = 0;
    if (waitpid(viewer, &status, WNOHANG) == viewer) break;
    if (run.pair && approved == 0 &&
        engine::files::ReadAllText(timeline).value_or("").find("pairing answer 202") != std::string::npos) {
      const pid_t approve = test_support::Spawn(
          {BinaryDir() + "/bin/portal", "--port", std::to_string(portal.port()), "--approve", "waiting"},
          temp / "approve.out");
      int rc = 0;
      waitpid(approve, &rc, 0);
      if (WIFEXITED(rc) && WEXITSTATUS(rc) == 0) approved = Now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(viewer, SIGTERM);
  waitpid(viewer, nullptr, 0);
  unsetenv("VIEWER_TIMELINE");
  unsetenv("VIEWER_TIMELINE_WATCH");
  const auto tl = Timeline::Read(timeline);
  if (!keepDir.empty()) {
    static int n = 0;
    std::error_code ec;
    std::filesystem::create_directories(keepDir, ec);
    const std::string stem = keepDir + "/" + std::to_string(++n) + "-" + run.name;
    std::filesystem::copy_file(timeline, stem + ".timeline", std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::copy_file(log, stem + ".log", std::filesystem::copy_options::overwrite_existing, ec);
    engine::files::WriteAllText(stem + ".launched", std::to_string(launched));
  }
  for (auto& r : run.roads) {
    waits.push_back(Measure(tl, r, launched, approved, files, bare));
    if (!waits.back().reached)
      std::fprintf(stderr, "%s: \"%s\" never showed its result; the viewer's log:\n%s\n", run.name.c_str(),
                   r.name.c_str(), engine::files::ReadAllText(log).value_or("").c_str());
  }
  return waits;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int runs = 3;
  std::string only;
  if (argc == 3 && std::string(argv[1]) == "--gl-start")
    return engine::files::WriteAllText(argv[2], std::to_string(GlStart())) ? 0 : 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") quick = true;
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--keep" && i + 1 < argc) keepDir = argv[++i];
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else {
      std::fprintf(stderr, "usage: bench_waits [--quick] [--runs N] [--keep DIR] [--only RUN]\n");
      return 2;
    }
  }
  if (quick) runs = 1;
  const auto files = PanoFiles();
  {
    testsupport::TempDir temp;
    bareStart = BareStart(BinaryDir() + "/bin/viewer", temp.path());
  }
  std::map<std::string, double> bare;
  for (auto& [id, path] : files)
    if (!bare.count(path)) bare[path] = BareDecode(path);

  const std::string link = "https://tours.example/share?galleryId=city-walk&shareType=Gallery";
  std::vector<Run> plan;
  plan.push_back({"first start",
                  // The tutorial's skip shows a few seconds into the viewer scene; the
                  // courtyard's tile is on the tour browser's second page.
                  "4.0 click ConsentYesButton\n10.0 click SkipButton\n16.0 click TutorialSkipButton\n"
                  "17.5 click PageForwardButton\n19.0 click Tile_courtyard\n24.0 tap 270 535\n",
                  {},
                  {{"launch to the analytics question", "", 'A', "ConsentDialog 1"},
                   {"\"Yes\" to the sign-in dialog", "script: click ConsentYesButton", 'A', "LoginDialog 1"},
                   {"\"Skip\" to the landing pano", "script: click SkipButton", 'M', "pano in view", true},
                   {"a tile tap to its pano", "script: click Tile_courtyard", 'M', "pano in view", true},
                   {"a warp tap to the next pano", "script: tap 270 535", 'M', "pano in view", true}},
                  quick ? 22.0 : 29.0});
  if (quick) {
    plan.back().roads.resize(4);
  } else {
    // A later start (the question answered, the tutorial seen): the sign-in is skipped, and
    // the sample tour's tile is four pages on.
    plan.push_back({"VR mode",
                    "5.0 click SkipButton\n6.0 click SkipButton\n7.0 click SkipButton\n8.0 click SkipButton\n"
                    "11.0 click PageForwardButton\n12.2 click PageForwardButton\n13.4 click PageForwardButton\n"
                    "14.6 click PageForwardButton\n15.8 click Tile_city-walk\n17.5 click VRYesButton\n",
                    {},
                    {{"\"VR\" to the stereo pano", "script: click VRYesButton", 'L', "xr: StartSubsystems", true}},
                    22.0,
                    false,
                    true});
    plan.push_back({"pairing",
                    "4.0 click ConsentYesButton\n10.0 click PairDeviceButton\n",
                    {},
                    {{"pairing approved to the tour browser", "approval", 'A', "TourView 1"}},
                    30.0,
                    true});
    plan.push_back({"tour link",
                    "4.0 click ConsentYesButton\n",
                    {"--link", link},
                    {{"a link start: \"Yes\" to the tour", "script: click ConsentYesButton", 'M', "pano in view", true}},
                    20.0});
  }

  if (!only.empty()) {
    std::erase_if(plan, [&](const Run& r) { return r.name != only; });
    if (plan.empty()) {
      std::fprintf(stderr, "no run is named \"%s\"\n", only.c_str());
      return 2;
    }
  }

  // name -> the waits of every run
  std::vector<std::string> order;
  std::map<std::string, std::vector<Wait>> all;
  bool broken = false;
  for (int r = 0; r < runs; ++r)
    for (auto& run : plan)
      for (auto& w : RunOnce(run, files, bare)) {
        if (!all.count(w.name)) order.push_back(w.name);
        broken |= !w.reached;
        all[w.name].push_back(w);
      }

  std::printf("%-40s %9s %9s %9s %7s\n", "wait (median of runs)", "wait s", "floor s", "frames s", "ratio");
  double worst = 0;
  for (auto& name : order) {
    auto ws = all[name];
    std::vector<double> ratios, waits, floors, frames;
    for (auto& w : ws)
      if (w.reached && w.floor > 0) {
        ratios.push_back(w.wait / w.floor);
        waits.push_back(w.wait);
        floors.push_back(w.floor);
        frames.push_back(w.frames);
      }
    if (ratios.empty()) {
      std::printf("%-40s %9s %9s %9s %7s\n", name.c_str(), "-", "-", "-", "-");
      continue;
    }
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    const double ratio = median(ratios);
    worst = std::max(worst, ratio);
    std::printf("%-40s %9.3f %9.3f %9.3f %7.2f\n", name.c_str(), median(waits), median(floors), median(frames), ratio);
  }
  std::printf("ratio %.2f\n", worst);
  return broken ? 1 : 0;
}
