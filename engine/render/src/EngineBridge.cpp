#include "engine/render/EngineBridge.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Camera.h"

namespace engine::render {
namespace {
struct Bridge {
  Renderer* renderer = nullptr;
  int renderHook = 0, postHook = 0;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void(Renderer&)>>> draws;
};
Bridge& B() {
  static Bridge b;
  return b;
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
  b.postHook = Engine::Get().AddHook(HookPhase::PostFrame, [] {
    if (B().renderer) B().renderer->EndFrame();
  });
}

void DetachFromEngine() {
  auto& b = B();
  if (b.renderHook) Engine::Get().RemoveHook(b.renderHook);
  if (b.postHook) Engine::Get().RemoveHook(b.postHook);
  b.renderHook = b.postHook = 0;
  b.renderer = nullptr;
}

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
