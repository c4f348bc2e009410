#pragma once
// Keys, the pointer and the device orientation as the app reads them each frame.
//
// The desktop stands in for the phone: the mouse (or a scripted tap) is touch 0, Escape is
// the Android back key. Input sources (the window, the --script player, tests) queue
// events at any time on the main thread; the platform's input pump (Input::Pump, run by
// the frame hook of engine/platform/Frame.h in the input phase) applies them in order.
// A key or the pointer changes state at most once per frame: a second transition queued
// for it (a key down and up, a tap) waits for the next frame, together with the events
// queued after it, so "went down this frame" and "went up this frame" are never lost.
#include <glm/glm.hpp>
#include <optional>
#include <string_view>

namespace engine {

enum class KeyCode {
  None = 0, Backspace, Tab, Return, Escape, Space, UpArrow, DownArrow, RightArrow, LeftArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadEnter,
  LeftBracket, RightBracket,
  Count
};
// "Escape", "Return", "A", "Alpha1", ... exactly as the enumerators are spelled.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
// Indirect: a touch that does not point at the screen (a trackpad); the desktop's are direct.
enum class TouchType { Direct, Indirect, Stylus };
struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};  // pixels, origin top-left
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
  TouchType type = TouchType::Direct;
};

enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  static glm::vec2 mousePosition();
  // Button 0 is the pointer; others never go down on the desktop stand-in.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // The pointer-motion axes "Mouse X" and "Mouse Y": this frame's pointer movement in
  // pixels times 0.1, y positive upwards (the screen's origin is top-left); 0 for other names.
  static float GetAxis(std::string_view name);

  // 1 while the pointer is down and in the frame it went up (or was cancelled), else 0.
  static int touchCount();
  static Touch GetTouch(int index);

  static DeviceOrientation deviceOrientation();
  static void SetDeviceOrientation(DeviceOrientation orientation);

  static void QueueKey(KeyCode key, bool down);
  static void QueuePointerDown(glm::vec2 position);
  static void QueuePointerMove(glm::vec2 position);
  static void QueuePointerUp(glm::vec2 position);
  // The platform took the touch away (focus lost mid-press): it ends in the Canceled phase;
  // the mouse button counts as released.
  static void QueuePointerCancel();

  // Starts a new frame of input: clears this-frame flags, applies queued events.
  static void Pump();
  // Forgets all state and queued events (tests).
  static void Reset();

  // What the pointer did in the current frame (for the UI event system).
  static bool pointerPressedThisFrame();
  static bool pointerReleasedThisFrame();
};

// The desktop mouse cursor's lock, kept for whoever asks; the window leaves the pointer free
// whatever it says, the mouse standing for the touch screen. Input::Reset clears it.
enum class CursorLockMode { None, Locked, Confined };
class Cursor {
 public:
  static inline CursorLockMode lockState = CursorLockMode::None;
};

}  // namespace engine
