/*
 * Runs a timed text script against the platform layer. Parse turns lines such as "1.5 tap 100 200"
 * into events sorted by time and drops bad lines with a warning; Update fires the events that are
 * due, and Fire turns them into queued input, sensor values or direct calls. Fire relies on Parse
 * having checked argument counts, numbers and names and does not check them again, so events built
 * by hand must meet the same rules. A drag outlives its event: Fire queues the press, and Update
 * feeds the moves and the release.
 */
#include "engine/platform/ScriptPlayer.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/PhotoPicker.h"
#include "engine/platform/DynamicLinks.h"
#include "engine/platform/Sensors.h"
#include "engine/platform/XR.h"
#include "engine/platform/TouchScreenKeyboard.h"
#include "engine/ui/Button.h"
#include "engine/ui/TapCheck.h"

namespace engine::platform {
namespace {

std::shared_ptr<ScriptPlayer>& CurrentSlot() {
  static std::shared_ptr<ScriptPlayer> p;
  return p;
}

// The whole string has to be a number: "1.5s" fails because parsing stops before the end. On such
// a failure out may already hold 1.5, so callers must go by the result.
bool ToNumber(const std::string& s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string Where(int line) { return "script line " + std::to_string(line) + ": "; }

// Zero stands for an unknown verb as well as for a button verb, so Parse also asks IsButtonVerb
// before it rejects a line. A new verb needs its place here, in Usage and in Fire.
size_t ArgCount(const std::string& verb) {
  if (verb == "click" || verb == "direct-click" || verb == "key" || verb == "pick" || verb == "type" || verb == "link") return 1;
  if (verb == "tap") return 2;
  if (verb == "drag") return 5;
  if (verb == "attitude") return 4;
  if (verb == "accel") return 3;
  if (verb == "orientation") return 1;
  return 0;
}

std::optional<DeviceOrientation> OrientationFromName(const std::string& name) {
  static const std::pair<const char*, DeviceOrientation> kNames[] = {
      {"Portrait", DeviceOrientation::Portrait},       {"PortraitUpsideDown", DeviceOrientation::PortraitUpsideDown},
      {"LandscapeLeft", DeviceOrientation::LandscapeLeft}, {"LandscapeRight", DeviceOrientation::LandscapeRight},
      {"FaceUp", DeviceOrientation::FaceUp},           {"FaceDown", DeviceOrientation::FaceDown}};
  for (auto& [n, o] : kNames)
    if (name == n) return o;
  return std::nullopt;
}

float Arg(const ScriptEvent& e, size_t i) {
  double v = 0;
  ToNumber(e.args[i], v);
  return static_cast<float>(v);
}

// The phone VR overlay's buttons take no arguments.
bool IsButtonVerb(const std::string& verb) { return verb == "gear" || verb == "close"; }

// What a verb takes, as the README writes it.
std::string Usage(const std::string& verb) {
  if (IsButtonVerb(verb)) return "nothing";
  if (verb == "click" || verb == "direct-click") return "one object name";
  if (verb == "key") return "one key name";
  if (verb == "tap") return "X Y";
  if (verb == "pick") return "one file";
  if (verb == "type") return "one word of text";
  if (verb == "link") return "URL and optionally its match strength";
  if (verb == "attitude") return "X Y Z W";
  if (verb == "accel") return "X Y Z";
  if (verb == "orientation") return "one orientation name";
  // Only drag is left at this point; a new verb without its own line above would be described with
  // drag's arguments.
  return "X1 Y1 X2 Y2 SECONDS";
}

// Reads the pair at i and i + 1, so a drag has its start at 0 and its end at 2.
glm::vec2 Point(const ScriptEvent& e, size_t i) {
  double x = 0, y = 0;
  ToNumber(e.args[i], x);
  ToNumber(e.args[i + 1], y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

std::vector<ScriptEvent> ScriptPlayer::Parse(const std::string& text) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines count too, so warnings give the line number an editor shows.
    ++lineNo;
    // A '#' starts a comment wherever it stands, even inside a word, so no argument can contain
    // one.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> tokens;
    // Words are split at whitespace without any quoting, so an object name or path with a space
    // becomes several arguments and fails the count below.
    for (std::string w; words >> w;) tokens.push_back(w);
    if (tokens.empty()) continue;
    ScriptEvent e;
    e.line = lineNo;
    if (!ToNumber(tokens[0], e.time) || e.time < 0) {
      Log::Warning(Where(lineNo) + "a line starts with its time in seconds; skipped");
      continue;
    }
    if (tokens.size() < 2 || (ArgCount(tokens[1]) == 0 && !IsButtonVerb(tokens[1]))) {
      Log::Warning(Where(lineNo) + "unknown verb; skipped");
      continue;
    }
    e.verb = tokens[1];
    e.args.assign(tokens.begin() + 2, tokens.end());
    // A link's match strength is optional.
    const bool linkWithStrength = e.verb == "link" && e.args.size() == 2;
    if (e.args.size() != ArgCount(e.verb) && !linkWithStrength) {
      Log::Warning(Where(lineNo) + e.verb + " takes " + Usage(e.verb) + " (" + std::to_string(e.args.size()) +
                   (e.args.size() == 1 ? " argument" : " arguments") + " given); skipped");
      continue;
    }
    std::string problem;
    if (e.verb == "tap" || e.verb == "drag" || e.verb == "attitude" || e.verb == "accel") {
      double v = 0;
      for (auto& a : e.args)
        if (problem.empty() && !ToNumber(a, v)) problem = "\"" + a + "\" is not a number";
      // The comma expression puts SECONDS into v and then tests its sign. It runs only if all the
      // numbers parsed, so the first problem found is the one reported. Zero is allowed.
      if (e.verb == "drag" && problem.empty() && (ToNumber(e.args[4], v), v < 0)) problem = "SECONDS is negative";
      if (!problem.empty()) problem = e.verb + " takes " + Usage(e.verb) + ": " + problem;
    } else if (e.verb == "key" && !KeyCodeFromName(e.args[0])) {
      problem = "unknown key " + e.args[0] + " (the keys: Escape, Return, Space, Backspace, Tab, UpArrow, DownArrow, LeftArrow, RightArrow, A to Z, Alpha0 to Alpha9, Keypad0 to Keypad9, KeypadEnter, LeftBracket, RightBracket)";
    } else if (linkWithStrength && !LinkMatchStrengthFromName(e.args[1])) {
      problem = "unknown match strength " + e.args[1] + " (None, Weak, Strong, Perfect)";
    } else if (e.verb == "orientation" && !OrientationFromName(e.args[0])) {
      problem = "unknown orientation " + e.args[0] + " (Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown)";
    }
    if (!problem.empty()) {
      Log::Warning(Where(lineNo) + problem + "; skipped");
      continue;
    }
    out.push_back(std::move(e));
  }
  // The sort is stable, so lines with equal times fire in the order they were written.
  std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return out;
}

// Returns nullptr if the file cannot be read. Text without a single valid line still gives a
// player, with no events.
std::shared_ptr<ScriptPlayer> ScriptPlayer::FromFile(const std::string& path) {
  auto text = files::ReadAllText(path);
  if (!text) return nullptr;
  return std::make_shared<ScriptPlayer>(Parse(*text));
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

// The time must be on the same clock as the script's times. All overdue events fire in one call,
// so a long frame skips none, and a drag started here gets its first move in the same call.
void ScriptPlayer::Update(double now) {
  while (next_ < events_.size() && events_[next_].time <= now) Fire(events_[next_++]);
  for (auto it = drags_.begin(); it != drags_.end();) {
    // k is the share of the drag that is done: for x from 0 to 100 over 2 seconds, started at 1.0,
    // a time of 1.5 gives k = 0.25 and x = 25. A zero duration counts as finished, which also
    // avoids dividing by zero.
    double k = it->duration > 0 ? (now - it->start) / it->duration : 1.0;
    if (k >= 1.0) {
      // The exact end point is queued because the last interpolated move falls short of it. In a
      // zero-second drag the press is in the same batch, and Input::Pump holds the release back
      // for the next frame.
      Input::QueuePointerMove(it->to);
      Input::QueuePointerUp(it->to);
      it = drags_.erase(it);
    } else {
      Input::QueuePointerMove(it->from + (it->to - it->from) * static_cast<float>(std::max(0.0, k)));
      ++it;
    }
  }
}

void ScriptPlayer::Fire(const ScriptEvent& e) {
  if (e.verb == "click") {
    // A tap on the object's centre through the screen, as a finger would: the event
    // system's raycast decides what it hits, so a covered or hidden object is not reached.
    auto target = FindObject(e.args[0]);
    if (!target) {
      Log::Warning(Where(e.line) + "click " + e.args[0] + ": no active object of that name; skipped");
      return;
    }
    const ui::TapCheck check = ui::CheckTap(target);
    if (!check.reachable) {
      Log::Warning(Where(e.line) + "click " + e.args[0] + ": " + check.why + "; skipped");
      return;
    }
    // The point is read only after reachable has been confirmed.
    const glm::vec2 p = *check.point;
    Log::Info("script: click " + e.args[0] + " (a tap at " + std::to_string(static_cast<int>(p.x)) + " " +
              std::to_string(static_cast<int>(p.y)) + ")");
    // Both halves of the tap can be queued at once, since Input::Pump spreads them over two
    // frames.
    Input::QueuePointerDown(p);
    Input::QueuePointerUp(p);
  } else if (e.verb == "direct-click") {
    // The object's click without the screen, for a test that says why a finger cannot do it.
    auto target = FindObject(e.args[0]);
    if (!target) {
      Log::Warning(Where(e.line) + "direct-click " + e.args[0] + ": no active object of that name; skipped");
    } else if (!ui::ExecuteClick(target)) {
      Log::Warning(Where(e.line) + "direct-click " + e.args[0] + ": not clickable; skipped");
    } else {
      Log::Info("script: direct-click " + e.args[0]);
    }
  } else if (e.verb == "type") {
    // Typed text can be a code; the log shows only how much was typed.
    Log::Info("script: type (" + std::to_string(e.args[0].size()) + " characters)");
    // There is no return after the warning: Type makes the same check and adds nothing without an
    // active keyboard.
    if (!TouchScreenKeyboard::current() || !TouchScreenKeyboard::current()->active)
      Log::Warning(Where(e.line) + "type: no touch keyboard is open; skipped");
    TouchScreenKeyboard::Type(e.args[0]);
  } else if (e.verb == "link") {
    Log::Info("script: link " + e.args[0]);
    // Without a second argument the link counts as a Perfect match. Parse has already checked a
    // given name, so the optional holds a value.
    DynamicLinks::Deliver(e.args[0], e.args.size() == 2 ? *LinkMatchStrengthFromName(e.args[1])
                                                        : LinkMatchStrength::Perfect);
  } else if (e.verb == "pick") {
    Log::Info("script: pick " + e.args[0]);
    // The picker's handler runs right here, inside Update, not through the input queue.
    PhotoPicker::Deliver(e.args[0]);
  } else if (e.verb == "tap") {
    auto p = Point(e, 0);
    Log::Info("script: tap " + e.args[0] + " " + e.args[1]);
    Input::QueuePointerDown(p);
    Input::QueuePointerUp(p);
  } else if (e.verb == "drag") {
    double seconds = 0;
    ToNumber(e.args[4], seconds);
    auto from = Point(e, 0);
    Log::Info("script: drag " + e.args[0] + " " + e.args[1] + " " + e.args[2] + " " + e.args[3] + " " + e.args[4]);
    Input::QueuePointerDown(from);
    // The drag starts at its scripted time, not at the frame that fired it, so a late frame does
    // not shift its end: 2 seconds from 1.0 end at 3.0 even if the event fired at 1.1.
    drags_.push_back({e.time, seconds, from, Point(e, 2)});
  } else if (e.verb == "key") {
    auto key = *KeyCodeFromName(e.args[0]);
    Log::Info("script: key " + e.args[0]);
    Input::QueueKey(key, true);
    Input::QueueKey(key, false);
  } else if (e.verb == "attitude") {
    // The script gives X Y Z W but this glm::quat constructor takes w first, so argument 3 leads;
    // "0 0 0 1" is no rotation.
    Sensors::SetAttitude(glm::quat(Arg(e, 3), Arg(e, 0), Arg(e, 1), Arg(e, 2)));
  } else if (e.verb == "accel") {
    Sensors::SetAcceleration({Arg(e, 0), Arg(e, 1), Arg(e, 2)});
  } else if (e.verb == "orientation") {
    Input::SetDeviceOrientation(*OrientationFromName(e.args[0]));
  } else if (e.verb == "gear") {
    Log::Info("script: gear");
    xr::PhoneVrSdk::PressGearButton();
  } else if (e.verb == "close") {
    Log::Info("script: close");
    xr::PhoneVrSdk::PressCloseButton();
  }
}

// Passing nullptr empties the slot. A player already obtained from Current lives on with its
// holder.
void ScriptPlayer::SetCurrent(std::shared_ptr<ScriptPlayer> player) { CurrentSlot() = std::move(player); }
std::shared_ptr<ScriptPlayer> ScriptPlayer::Current() { return CurrentSlot(); }

}  // namespace engine::platform
