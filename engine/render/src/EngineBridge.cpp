#include "engine/render/EngineBridge.h"

#include <algorithm>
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
};
Bridge& B() {
  static Bridge b;
  return b;
}

void FollowFullScreenMode(Bridge& b) {
  const bool wanted = Screen::fullScreenMode != FullScreenMode::Windowed &&
                      Screen::fullScreenMode != FullScreenMode::MaximizedWindow;
  if (wanted == b.fullScreen) return;
  b.fullScreen = wanted;
  if (SDL_Window* window = b.renderer->Window())
    if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
      Log::Warning(std::string("window: full screen could not be switched: ") + SDL_GetError());
}
}  // namespace

void AttachToEngine(Renderer& renderer) {
  DetachFromEngine();
  auto& b = B();
  b.renderer = &renderer;
  b.renderHook = Engine::Get().AddHook(HookPhase::Render, [] {
    auto& br = B();
    if (!br.renderer) return;
    RenderScene(*br.renderer);
    auto draws = br.draws;
    for (auto& [id, fn] : draws) fn(*br.renderer);
  });
  b.fullScreen = false;
  b.postHook = Engine::Get().AddHook(HookPhase::PostFrame, [] {
    if (!B().renderer) return;
    B().renderer->EndFrame();
    FollowFullScreenMode(B());
  });
}

void DetachFromEngine() {
  auto& b = B();
  if (b.renderHook) Engine::Get().RemoveHook(b.renderHook);
  if (b.postHook) Engine::Get().RemoveHook(b.postHook);
  b.renderHook = b.postHook = 0;
  b.renderer = nullptr;
}

bool WindowFullScreen() { return B().fullScreen; }

Renderer* AttachedRenderer() { return B().renderer; }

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
