// The desktop window's events as the phone's input: the left mouse button is touch 0,
// Escape is the back key, a file dropped on the window is a picked picture, closing the
// window quits. Main thread only (SDL's event queue
// belongs to the thread that made the window).
#include <SDL.h>

#include <optional>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/platform/Input.h"
#include "engine/platform/PhotoPicker.h"
#include "engine/platform/TouchScreenKeyboard.h"

namespace engine::platform {

namespace {
// The keys the app reads, from the window's key symbols.
std::optional<KeyCode> KeyFromSdl(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: break;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
  if (sym == SDLK_KP_0) return KeyCode::Keypad0;
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sym - SDLK_KP_1));
  return std::nullopt;
}
std::optional<SDL_FingerID> g_finger;

// Finger positions are fractions of the window, which shows the whole frame.
glm::vec2 FingerToFrame(float x, float y) {
  return {x * static_cast<float>(Screen::width()), y * static_cast<float>(Screen::height())};
}

glm::vec2 ToFrame(Uint32 windowId, int x, int y) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  int w = 0, h = 0;
  if (window) SDL_GetWindowSize(window, &w, &h);
  if (w <= 0 || h <= 0) return {static_cast<float>(x), static_cast<float>(y)};
  // The frame is scaled into the window, so window pixels map back to frame pixels.
  return {x * static_cast<float>(Screen::width()) / w, y * static_cast<float>(Screen::height()) / h};
}
}  // namespace

void PumpWindowEvents() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        Application::Quit();
        break;
      // SDL also reports a touch as mouse events (which == SDL_TOUCH_MOUSEID); the finger
      // events below carry it, so those copies are dropped.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Input::QueuePointerDown(ToFrame(e.button.windowID, e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Input::QueuePointerUp(ToFrame(e.button.windowID, e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) Input::QueuePointerMove(ToFrame(e.motion.windowID, e.motion.x, e.motion.y));
        break;
      // The first finger down is touch 0 until it lifts; further fingers are not followed.
      case SDL_FINGERDOWN:
        if (!g_finger) {
          g_finger = e.tfinger.fingerId;
          Input::QueuePointerDown(FingerToFrame(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERMOTION:
        if (g_finger && *g_finger == e.tfinger.fingerId) Input::QueuePointerMove(FingerToFrame(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (g_finger && *g_finger == e.tfinger.fingerId) {
          g_finger.reset();
          Input::QueuePointerUp(FingerToFrame(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_WINDOWEVENT:
        // A press the window no longer sees the end of is cancelled, not left held.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          g_finger.reset();
          if (Input::GetMouseButton(0)) Input::QueuePointerCancel();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat == 0)
          if (auto key = KeyFromSdl(e.key.keysym.sym)) {
            // Letters and spaces typed into the open touch keyboard are its text, not keys
            // (R would take a screenshot in the middle of a code).
            auto keyboard = TouchScreenKeyboard::current();
            const bool text = *key == KeyCode::Space || (*key >= KeyCode::A && *key <= KeyCode::Z);
            const bool typed = e.type == SDL_KEYDOWN && text && keyboard && keyboard->active;
            if (!typed) Input::QueueKey(*key, e.type == SDL_KEYDOWN);
          }
        // The open touch keyboard takes deletes, repeats included.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) TouchScreenKeyboard::DeleteBackward();
        break;
      case SDL_TEXTINPUT:
        TouchScreenKeyboard::Type(e.text.text);
        break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          const std::string path = e.drop.file;
          SDL_free(e.drop.file);
          PhotoPicker::Deliver(path);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace engine::platform
