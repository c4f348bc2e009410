/*
 * Queues key and pointer events and turns them into per-frame input state. The Queue functions
 * only append; key and pointer getters see nothing new until Pump drains the queue, so Pump has to
 * run each frame before input is read. Pump lets each key, and the pointer, change between held
 * and released at most once per call and carries the rest over, so a press and release queued
 * together show up in two successive frames. Device orientation bypasses the queue and takes
 * effect at once. Everything shares one static State without a lock, so callers must stay on one
 * thread.
 */
#include "engine/platform/Input.h"

#include "engine/Screen.h"

#include <array>
#include <deque>
#include <string>

namespace engine {
namespace {

// Indexed by KeyCode value, so the order must follow the enum. The assert below checks only the
// number of names, not their order.
constexpr const char* kKeyNames[] = {
    "None", "Backspace", "Tab", "Return", "Escape", "Space", "UpArrow", "DownArrow", "RightArrow", "LeftArrow",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9", "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7",
    "Keypad8", "Keypad9", "KeypadEnter", "LeftBracket", "RightBracket"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(KeyCode::Count));

struct Event {
  enum class Kind { Key, PointerDown, PointerMove, PointerUp, PointerCancel } kind;
  KeyCode key = KeyCode::None;
  bool down = false;
  glm::vec2 position{0.0f};
};

constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);

struct State {
  std::array<bool, kKeys> held{}, downNow{}, upNow{};
  bool pointerHeld = false, pointerDown = false, pointerUp = false, pointerMoved = false, pointerCanceled = false;
  glm::vec2 pointer{0.0f}, pointerDelta{0.0f};
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  std::deque<Event> queue;
};

State& S() {
  static State s;
  return s;
}

// An out-of-range code falls back to slot 0, the None entry of the name table, so the array
// lookups cannot overrun.
size_t Index(KeyCode k) {
  auto i = static_cast<size_t>(k);
  return i < kKeys ? i : 0;
}

}  // namespace

// The search starts at 1, so "None" gives nullopt like an unknown name. Case matters.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  for (size_t i = 1; i < kKeys; ++i)
    if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
  return std::nullopt;
}

bool Input::GetKey(KeyCode k) { return S().held[Index(k)]; }
bool Input::GetKeyDown(KeyCode k) { return S().downNow[Index(k)]; }
bool Input::GetKeyUp(KeyCode k) { return S().upNow[Index(k)]; }

glm::vec2 Input::mousePosition() { return S().pointer; }
bool Input::GetMouseButton(int b) { return b == 0 && S().pointerHeld; }
bool Input::GetMouseButtonDown(int b) { return b == 0 && S().pointerDown; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().pointerUp; }

float Input::GetAxis(std::string_view name) {
  constexpr float kSensitivity = 0.1f;
  if (name == "Mouse X") return S().pointerDelta.x * kSensitivity;
  // The sign is flipped for y: a delta of (20, 30) reads as 2.0 on Mouse X and -3.0 on Mouse Y.
  if (name == "Mouse Y") return -S().pointerDelta.y * kSensitivity;
  return 0.0f;
}

// The touch still counts in the frame of its release, when pointerHeld is already false, so that
// GetTouch can report Ended or Canceled.
int Input::touchCount() { return S().pointerHeld || S().pointerUp ? 1 : 0; }

Touch Input::GetTouch(int index) {
  auto& s = S();
  Touch t;
  if (index != 0 || touchCount() == 0) return t;
  t.position = s.pointer;
  t.deltaPosition = s.pointerDelta;
  // Began wins over Moved when a press and a move fall in the same frame. Down and up are never
  // both set, since Pump allows one transition per call.
  t.phase = s.pointerDown ? TouchPhase::Began
            : s.pointerUp ? (s.pointerCanceled ? TouchPhase::Canceled : TouchPhase::Ended)
            : s.pointerMoved ? TouchPhase::Moved
                             : TouchPhase::Stationary;
  return t;
}

DeviceOrientation Input::deviceOrientation() { return S().orientation; }
void Input::SetDeviceOrientation(DeviceOrientation o) {
  S().orientation = o;
  switch (o) {
    case DeviceOrientation::Portrait: Screen::SetPhysicalOrientation(ScreenOrientation::Portrait); break;
    case DeviceOrientation::PortraitUpsideDown: Screen::SetPhysicalOrientation(ScreenOrientation::PortraitUpsideDown); break;
    case DeviceOrientation::LandscapeLeft: Screen::SetPhysicalOrientation(ScreenOrientation::LandscapeLeft); break;
    case DeviceOrientation::LandscapeRight: Screen::SetPhysicalOrientation(ScreenOrientation::LandscapeRight); break;
    default: break;  // face up or down: the screen keeps its orientation
  }
}

void Input::QueueKey(KeyCode key, bool down) { S().queue.push_back({Event::Kind::Key, key, down, {}}); }
void Input::QueuePointerDown(glm::vec2 p) { S().queue.push_back({Event::Kind::PointerDown, KeyCode::None, true, p}); }
void Input::QueuePointerMove(glm::vec2 p) { S().queue.push_back({Event::Kind::PointerMove, KeyCode::None, false, p}); }
void Input::QueuePointerUp(glm::vec2 p) { S().queue.push_back({Event::Kind::PointerUp, KeyCode::None, false, p}); }
void Input::QueuePointerCancel() { S().queue.push_back({Event::Kind::PointerCancel, KeyCode::None, false, {}}); }

void Input::Pump() {
  auto& s = S();
  s.downNow.fill(false);
  s.upNow.fill(false);
  s.pointerDown = s.pointerUp = s.pointerMoved = s.pointerCanceled = false;
  s.pointerDelta = {0.0f, 0.0f};

  std::array<bool, kKeys> keyChanged{}, keyBlocked{};
  bool pointerChanged = false, pointerBlocked = false;
  std::deque<Event> later;
  for (auto& e : s.queue) {
    if (e.kind == Event::Kind::Key) {
      size_t i = Index(e.key);
      // Once one event of a key is held back, its later ones must wait too. For down, up, down in
      // one batch, the second down would otherwise be compared with the still-held state and
      // dropped as a repeat, leaving the key released at the end.
      if (keyBlocked[i] || (keyChanged[i] && s.held[i] != e.down)) {
        keyBlocked[i] = true;
        later.push_back(e);
        continue;
      }
      if (s.held[i] == e.down) continue;
      keyChanged[i] = true;
      s.held[i] = e.down;
      (e.down ? s.downNow : s.upNow)[i] = true;
      continue;
    }
    bool transition = e.kind != Event::Kind::PointerMove;
    // Moves may follow a press within the same call, but not overtake a deferred transition. For
    // down, move, up, the first Pump applies the press and the move, the next one the release.
    if (pointerBlocked || (transition && pointerChanged)) {
      pointerBlocked = true;
      later.push_back(e);
      continue;
    }
    if (e.kind == Event::Kind::PointerCancel) {
      // A cancel carries no position, so the pointer stays where it was. With nothing held it is
      // used up without effect.
      if (s.pointerHeld) {
        s.pointerHeld = false;
        s.pointerUp = s.pointerCanceled = pointerChanged = true;
      }
      continue;
    }
    // The delta adds up over the call: from x = 10, moves to 14 and then 12 give 2.
    s.pointerDelta += e.position - s.pointer;
    if (e.position != s.pointer) s.pointerMoved = true;
    s.pointer = e.position;
    if (e.kind == Event::Kind::PointerDown && !s.pointerHeld) {
      s.pointerHeld = s.pointerDown = pointerChanged = true;
    } else if (e.kind == Event::Kind::PointerUp && s.pointerHeld) {
      s.pointerHeld = false;
      s.pointerUp = pointerChanged = true;
    }
  }
  s.queue = std::move(later);
}

void Input::Reset() {
  S() = State{};
  Cursor::lockState = CursorLockMode::None;
}

bool Input::pointerPressedThisFrame() { return S().pointerDown; }
bool Input::pointerReleasedThisFrame() { return S().pointerUp; }

}  // namespace engine
