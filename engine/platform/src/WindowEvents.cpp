// The desktop window's events as the phone's input: the left mouse button is touch 0 (the
// window's points mapped onto the frame it shows, a press on the bars beside it dropped),
// Escape is the back key, a file dropped on the window is a picked picture, closing the
// window quits. Main thread only (SDL's event queue
// belongs to the thread that made the window).
#include <SDL.h>

#include <algorithm>
#include <optional>

#include "engine/Engine.h"
#include "engine/FrameFit.h"
#include "engine/Screen.h"
#include "engine/render/EngineBridge.h"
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
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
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

// Window points to frame pixels through the fit the window is drawn with (the frame at its
// own aspect, bars around it).
glm::vec2 ToFrame(int x, int y) {
  return render::WindowToFrame({static_cast<float>(x), static_cast<float>(y)});
}
// Finger positions are fractions of the window.
glm::vec2 FingerToFrame(float x, float y) {
  const FrameFit fit = render::WindowFit();
  if (fit.width <= 0) return {x * static_cast<float>(Screen::width()), y * static_cast<float>(Screen::height())};
  int ww = 0, wh = 0;
  if (auto* renderer = render::AttachedRenderer(); renderer && renderer->Window())
    SDL_GetWindowSize(renderer->Window(), &ww, &wh);
  return fit.ToFrame({x * static_cast<float>(ww), y * static_cast<float>(wh)});
}
bool OnFrame(glm::vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::width()) && p.y < static_cast<float>(Screen::height());
}
// A pointer held past the frame's edge stays on its edge.
glm::vec2 ClampToFrame(glm::vec2 p) {
  return {std::clamp(p.x, 0.0f, static_cast<float>(Screen::width() - 1)),
          std::clamp(p.y, 0.0f, static_cast<float>(Screen::height() - 1))};
}
// A press on the bars beside the frame touches no screen; its release and moves are dropped too.
bool g_pressOnBars = false;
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
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          const glm::vec2 p = ToFrame(e.button.x, e.button.y);
          g_pressOnBars = !OnFrame(p);
          if (!g_pressOnBars) Input::QueuePointerDown(p);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          if (!g_pressOnBars) Input::QueuePointerUp(ClampToFrame(ToFrame(e.button.x, e.button.y)));
          g_pressOnBars = false;
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          const glm::vec2 p = ToFrame(e.motion.x, e.motion.y);
          if (Input::GetMouseButton(0))
            Input::QueuePointerMove(ClampToFrame(p));
          else if (OnFrame(p))
            Input::QueuePointerMove(p);
        }
        break;
      // The first finger down is touch 0 until it lifts; further fingers are not followed.
      case SDL_FINGERDOWN:
        if (!g_finger && OnFrame(FingerToFrame(e.tfinger.x, e.tfinger.y))) {
          g_finger = e.tfinger.fingerId;
          Input::QueuePointerDown(FingerToFrame(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERMOTION:
        if (g_finger && *g_finger == e.tfinger.fingerId)
          Input::QueuePointerMove(ClampToFrame(FingerToFrame(e.tfinger.x, e.tfinger.y)));
        break;
      case SDL_FINGERUP:
        if (g_finger && *g_finger == e.tfinger.fingerId) {
          g_finger.reset();
          Input::QueuePointerUp(ClampToFrame(FingerToFrame(e.tfinger.x, e.tfinger.y)));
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
