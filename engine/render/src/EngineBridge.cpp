#include "engine/render/EngineBridge.h"

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"

namespace engine::render {
namespace {
struct Bridge {
  Renderer* renderer = nullptr;
  int renderHook = 0, postHook = 0;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void(Renderer&)>>> draws;
  bool fullScreen = false;
  SDL_Rect windowed{0, 0, 0, 0};  // the ordinary window's place while in full screen
  SDL_Rect display{0, 0, 0, 0};   // the display it covers in full screen
  int placeAttempts = 0;
  bool turns = false;
  // The safe area as given for the frame's first shape; turned from it, not from the last turn.
  Rect firstSafeArea;
  int firstWidth = 0, firstHeight = 0;
};
Bridge& B() {
  static Bridge b;
  return b;
}

// Full screen is a borderless window over the whole display, made here rather than with
// SDL's desktop full screen: without a window manager that one leaves the X window at its
// size while SDL reports the display's, so the frame and the pointer were both fitted to a
// size nobody sees.
void FollowFullScreenMode(Bridge& b) {
  const bool wanted = Screen::fullScreenMode != FullScreenMode::Windowed &&
                      Screen::fullScreenMode != FullScreenMode::MaximizedWindow;
  SDL_Window* window = b.renderer->Window();
  if (wanted == b.fullScreen) {
    // A window manager may place the window by its old frame's size once the frame is
    // gone: put it back over the display, a few times at most so as not to fight it.
    if (!window || !wanted || b.placeAttempts <= 0) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    const SDL_Rect& d = b.display;
    if (x == d.x && y == d.y && w == d.w && h == d.h) return;
    --b.placeAttempts;
    SDL_SetWindowPosition(window, d.x, d.y);
    SDL_SetWindowSize(window, d.w, d.h);
    return;
  }
  b.fullScreen = wanted;
  if (!window) return;
  if (wanted) {
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayBounds(display, &b.display) != 0) {
      Log::Warning(std::string("window: full screen could not be switched: ") + SDL_GetError());
      return;
    }
    SDL_GetWindowPosition(window, &b.windowed.x, &b.windowed.y);
    SDL_GetWindowSize(window, &b.windowed.w, &b.windowed.h);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, b.display.x, b.display.y);
    SDL_SetWindowSize(window, b.display.w, b.display.h);
    SDL_RaiseWindow(window);
    b.placeAttempts = 10;
    Log::Info("window: full screen " + std::to_string(b.display.w) + "x" + std::to_string(b.display.h));
  } else {
    // The screen may have turned meanwhile: the window comes back turned with it.
    SDL_Rect r = b.windowed;
    if ((r.w > r.h) != (Screen::width() > Screen::height())) std::swap(r.w, r.h);
    SDL_SetWindowBordered(window, SDL_TRUE);
    if (r.w > 0 && r.h > 0) SDL_SetWindowSize(window, r.w, r.h);
    SDL_SetWindowPosition(window, r.x, r.y);
    Log::Info("window: windowed " + std::to_string(r.w) + "x" + std::to_string(r.h));
  }
}

bool IsLandscape(ScreenOrientation o) {
  return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}
bool IsPortrait(ScreenOrientation o) {
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

// The first shape's safe area in the frame's present shape. A phone turned to landscape
// left has its top edge on the left (landscape right: on the right).
Rect TurnedSafeArea(const Bridge& b, bool turned, ScreenOrientation o) {
  const Rect& a = b.firstSafeArea;
  if (!turned || a.width <= 0 || a.height <= 0) return a;
  const float w = static_cast<float>(b.firstWidth), h = static_cast<float>(b.firstHeight);
  const bool firstPortrait = b.firstHeight >= b.firstWidth;
  // Clockwise turn for a portrait start held landscape left, else counter-clockwise.
  const bool toLeft = firstPortrait ? o != ScreenOrientation::LandscapeRight : o == ScreenOrientation::PortraitUpsideDown;
  if (toLeft) return Rect{a.y, w - (a.x + a.width), a.height, a.width};
  return Rect{h - (a.y + a.height), a.x, a.height, a.width};
}

void FollowOrientation(Bridge& b) {
  const ScreenOrientation o = Screen::orientation();
  const int w = Screen::width(), h = Screen::height();
  if (!((IsLandscape(o) && h > w) || (IsPortrait(o) && w > h))) return;
  if (!b.renderer->ResizeFrame(h, w)) return;
  Screen::SetSize(h, w);
  const bool turned = (w > h) != (b.firstHeight > b.firstWidth);  // the new shape against the first
  Screen::SetSafeArea(TurnedSafeArea(b, turned, o));
  if (SDL_Window* window = b.renderer->Window(); window && !b.fullScreen) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww > 0 && wh > 0) SDL_SetWindowSize(window, wh, ww);
  }
  Log::Info(std::string("screen: turned to ") + (IsLandscape(o) ? "landscape " : "portrait ") + std::to_string(h) + "x" +
            std::to_string(w));
}
}  // namespace

void AttachToEngine(Renderer& renderer, bool turnsWithOrientation) {
  DetachFromEngine();
  auto& b = B();
  b.renderer = &renderer;
  b.turns = turnsWithOrientation;
  b.firstWidth = Screen::width();
  b.firstHeight = Screen::height();
  const Rect safe = Screen::safeArea();
  b.firstSafeArea = safe.width == b.firstWidth && safe.height == b.firstHeight ? Rect{} : safe;
  b.renderHook = Engine::Get().AddHook(HookPhase::Render, [] {
    auto& br = B();
    if (!br.renderer) return;
    RenderScene(*br.renderer);
    auto draws = br.draws;
    for (auto& [id, fn] : draws) fn(*br.renderer);
  });
  b.fullScreen = false;
  b.postHook = Engine::Get().AddHook(HookPhase::PostFrame, [] {
    auto& br = B();
    if (!br.renderer) return;
    br.renderer->EndFrame();
    FollowFullScreenMode(br);
    if (br.turns) FollowOrientation(br);
  });
}

void DetachFromEngine() {
  auto& b = B();
  if (b.renderHook) Engine::Get().RemoveHook(b.renderHook);
  if (b.postHook) Engine::Get().RemoveHook(b.postHook);
  b.renderHook = b.postHook = 0;
  b.renderer = nullptr;
  b.turns = false;
}

bool WindowFullScreen() { return B().fullScreen; }

Renderer* AttachedRenderer() { return B().renderer; }

FrameFit WindowFit() {
  auto& b = B();
  SDL_Window* window = b.renderer ? b.renderer->Window() : nullptr;
  if (!window) return {};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  return FitFrame(b.renderer->Width(), b.renderer->Height(), ww, wh);
}

glm::vec2 WindowToFrame(glm::vec2 windowPoint) {
  const FrameFit fit = WindowFit();
  if (fit.width <= 0) return windowPoint;
  return fit.ToFrame(windowPoint);
}

int AddRenderCallback(std::function<void(Renderer&)> draw) {
  int id = B().nextId++;
  B().draws.emplace_back(id, std::move(draw));
  return id;
}

void RemoveRenderCallback(int id) {
  auto& d = B().draws;
  d.erase(std::remove_if(d.begin(), d.end(), [id](auto& p) { return p.first == id; }), d.end());
}

}  // namespace engine::render
