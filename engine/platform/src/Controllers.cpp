/*
 * Simulates tracked hand controllers. Buttons, axes and poses are queued first and become readable
 * only when Pump applies the queue, so the state holds still between pumps.
 * ScriptedControllerSource parses timed lines of text and queues those that are due, which means
 * its Update has to run before Pump for an event to show in the same frame. The render model part
 * looks up a model name by device index and switches mesh renderers on and off.
 */
#include "engine/platform/Controllers.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

#include "engine/Log.h"
#include "engine/render/MeshRenderer.h"

namespace engine::xr {
namespace {

// held lasts from press to release; down and up are edges that live until the next Pump.
struct ButtonState {
  bool held = false, down = false, up = false;
};

// One waiting change. Which of down, axis and pose counts depends on kind; the others keep their
// defaults.
struct Queued {
  enum class Kind { Button, Axis, Pose } kind;
  std::string action;
  Hand hand;
  bool down = false;
  glm::vec2 axis{0.0f};
  ControllerPose pose;
};

struct State {
  std::map<std::pair<std::string, Hand>, ButtonState> buttons;
  std::map<std::pair<std::string, Hand>, glm::vec2> axes;
  std::map<Hand, ControllerPose> poses;
  std::vector<Queued> queue;
  std::map<int, std::string> modelNames;
};

State& S() {
  static State s;
  return s;
}

std::shared_ptr<ScriptedControllerSource>& CurrentSlot() {
  static std::shared_ptr<ScriptedControllerSource> p;
  return p;
}

// Any hand: the first hand that answers.
template <class F>
bool EitherHand(Hand hand, F f) {
  if (hand != Hand::Any) return f(hand);
  return f(Hand::LeftHand) || f(Hand::RightHand);
}

// The whole word must be a number: "1.5" passes, "1.5s" and "+1" do not, nor does a value out of
// range.
bool Number(const std::string& s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

bool ControllerActions::GetState(const std::string& action, Hand hand) {
  return EitherHand(hand, [&](Hand h) {
    auto it = S().buttons.find({action, h});
    return it != S().buttons.end() && it->second.held;
  });
}
bool ControllerActions::GetStateDown(const std::string& action, Hand hand) {
  return EitherHand(hand, [&](Hand h) {
    auto it = S().buttons.find({action, h});
    return it != S().buttons.end() && it->second.down;
  });
}
bool ControllerActions::GetStateUp(const std::string& action, Hand hand) {
  return EitherHand(hand, [&](Hand h) {
    auto it = S().buttons.find({action, h});
    return it != S().buttons.end() && it->second.up;
  });
}
// For any hand the left one wins as soon as it has a stored value for the action, even a zero one;
// the right hand is asked only if the left has none. An action without a value reads as (0, 0).
glm::vec2 ControllerActions::GetAxis(const std::string& action, Hand hand) {
  for (Hand h : {Hand::LeftHand, Hand::RightHand}) {
    if (hand != Hand::Any && h != hand) continue;
    auto it = S().axes.find({action, h});
    if (it != S().axes.end()) return it->second;
  }
  return glm::vec2(0.0f);
}
ControllerPose ControllerActions::Pose(Hand hand) {
  auto it = S().poses.find(hand);
  return it != S().poses.end() ? it->second : ControllerPose{};
}

void ControllerActions::QueueButton(const std::string& action, Hand hand, bool down) {
  S().queue.push_back({Queued::Kind::Button, action, hand, down, {}, {}});
}
void ControllerActions::QueueAxis(const std::string& action, Hand hand, glm::vec2 value) {
  S().queue.push_back({Queued::Kind::Axis, action, hand, false, value, {}});
}
void ControllerActions::QueuePose(Hand hand, const ControllerPose& pose) {
  S().queue.push_back({Queued::Kind::Pose, {}, hand, false, {}, pose});
}

void ControllerActions::Pump() {
  auto& s = S();
  // Edges are cleared before the queue is applied, so a press or release is seen for exactly one
  // pump.
  for (auto& [key, b] : s.buttons) b.down = b.up = false;
  for (const auto& q : s.queue) {
    switch (q.kind) {
      case Queued::Kind::Button: {
        auto& b = s.buttons[{q.action, q.hand}];
        // A press of a button already held gives no second down edge.
        if (q.down && !b.held) b.held = b.down = true;
        // A release counts only after a press. Press and release in one queue end with held false
        // and both down and up true, so a quick tap is not lost.
        if (!q.down && (b.held || b.down)) b.held = false, b.up = true;
        break;
      }
      case Queued::Kind::Axis: s.axes[{q.action, q.hand}] = q.axis; break;
      case Queued::Kind::Pose: s.poses[q.hand] = q.pose; break;
    }
  }
  s.queue.clear();
}

// Drops the queue, the state and the model names, and also the current scripted source.
void ControllerActions::Reset() {
  S() = State{};
  CurrentSlot().reset();
}

void ControllerRenderModel::UpdateModel() {
  auto it = S().modelNames.find(deviceIndex);
  // A device without a name leaves the previous renderModelName in place.
  if (it != S().modelNames.end()) renderModelName = it->second;
}

void ControllerRenderModel::SetMeshRenderersEnabled(bool enabled) {
  auto o = gameObject();
  if (!o) return;
  // Walks this object and its descendants with an explicit stack. Only the renderers are switched;
  // the objects themselves stay as they are.
  std::vector<std::shared_ptr<Object>> pending{o};
  while (!pending.empty()) {
    auto next = pending.back();
    pending.pop_back();
    for (auto& r : next->GetComponents<render::MeshRenderer>()) r->SetEnabled(enabled);
    for (auto& child : next->children()) pending.push_back(child);
  }
}

void ControllerRenderModel::SetModelName(int deviceIndex, const std::string& name) { S().modelNames[deviceIndex] = name; }

// Turns the text into events sorted by time. A bad line is logged with its number, counted from 1,
// and skipped; the rest still load. Arguments are checked here, so Update can read them by index
// and convert them without checks.
std::vector<ScriptedControllerSource::Event> ScriptedControllerSource::Parse(const std::string& text) {
  std::vector<Event> out;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Cut before splitting into words, so a line holding only a comment counts as blank.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    const std::string where = "controller script line " + std::to_string(number) + ": ";
    Event e;
    if (w.size() < 3 || !Number(w[0], e.time) || e.time < 0) {
      Log::Warning(where + "expected <seconds> <hand> <verb>");
      continue;
    }
    if (w[1] == "Left")
      e.hand = Hand::LeftHand;
    else if (w[1] == "Right")
      e.hand = Hand::RightHand;
    else {
      Log::Warning(where + "the hand is Left or Right, not " + w[1]);
      continue;
    }
    e.verb = w[2];
    e.args.assign(w.begin() + 3, w.end());
    // Argument count for the verb; numeric means that all of them must be numbers. For axis the
    // first argument is the action name, so its two numbers are checked separately below.
    size_t want = 0;
    bool numeric = false;
    if (e.verb == "press" || e.verb == "release" || e.verb == "pose") want = 1;
    else if (e.verb == "axis") want = 3;
    else if (e.verb == "device") want = 1, numeric = true;
    else if (e.verb == "spin") want = 3, numeric = true;
    else {
      Log::Warning(where + "unknown verb " + e.verb);
      continue;
    }
    bool ok = e.args.size() == want;
    double v = 0;
    if (ok && numeric)
      for (const auto& a : e.args) ok = ok && Number(a, v);
    if (ok && e.verb == "axis") ok = Number(e.args[1], v) && Number(e.args[2], v);
    if (ok && e.verb == "pose")
      ok = e.args[0] == "active" || e.args[0] == "inactive" || e.args[0] == "valid" || e.args[0] == "invalid";
    if (!ok) {
      Log::Warning(where + "bad arguments for " + e.verb);
      continue;
    }
    out.push_back(std::move(e));
  }
  // The sort is stable, so events of one time keep their file order: a press at 2 followed by a
  // release at 2 stays a tap instead of becoming a release with nothing held.
  std::stable_sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
  return out;
}

// Relies on the events being sorted by time, since the loop stops at the first one still ahead.
// After a long frame several events can fire in one call.
void ScriptedControllerSource::Update(double now) {
  while (next_ < events_.size() && events_[next_].time <= now) {
    const Event& e = events_[next_++];
    auto num = [&](size_t i) {
      double v = 0;
      Number(e.args[i], v);
      return static_cast<float>(v);
    };
    if (e.verb == "press" || e.verb == "release") {
      ControllerActions::QueueButton(e.args[0], e.hand, e.verb == "press");
    } else if (e.verb == "axis") {
      ControllerActions::QueueAxis(e.args[0], e.hand, {num(1), num(2)});
    } else {
      // Pose changes build on the pose as queued so far.
      ControllerPose pose = ControllerActions::Pose(e.hand);
      // Searched from the back for the newest waiting pose of this hand. A queued pose replaces
      // the whole stored one, so with "1 Left pose active" and "1 Left device 3" due together, the
      // second must start from the first or active would be lost.
      for (auto it = S().queue.rbegin(); it != S().queue.rend(); ++it)
        if (it->kind == Queued::Kind::Pose && it->hand == e.hand) {
          pose = it->pose;
          break;
        }
      if (e.verb == "pose") {
        const auto& a = e.args[0];
        // active and valid are separate flags; each word changes one and leaves the other.
        if (a == "active" || a == "inactive") pose.active = a == "active";
        else pose.valid = a == "valid";
      } else if (e.verb == "device") {
        // A fraction is cut off: 2.7 gives device 2.
        pose.deviceIndex = static_cast<int>(num(0));
      } else if (e.verb == "spin") {
        pose.angularVelocity = {num(0), num(1), num(2)};
      }
      ControllerActions::QueuePose(e.hand, pose);
    }
  }
}

void ScriptedControllerSource::SetCurrent(std::shared_ptr<ScriptedControllerSource> source) {
  CurrentSlot() = std::move(source);
}
std::shared_ptr<ScriptedControllerSource> ScriptedControllerSource::Current() { return CurrentSlot(); }

}  // namespace engine::xr
