/*
 * Keeps a process-wide list of renderers and returns the living ones in the order they were
 * constructed. The list holds weak pointers, so it keeps no renderer alive; dead entries are
 * dropped whenever All runs.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace engine::render {
namespace {

uint64_t g_nextOrder = 0;

std::vector<std::weak_ptr<MeshRenderer>>& Registry() {
  // Allocated once and never freed, so it stays usable while other static objects are destroyed at
  // exit.
  static auto* registry = new std::vector<std::weak_ptr<MeshRenderer>>();
  return *registry;
}

}  // namespace

MeshRenderer::MeshRenderer() : order_(++g_nextOrder) {}
MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::Awake() {
  // Done here and not in the constructor because shared_from_this needs a shared_ptr that already
  // owns the object.
  Registry().push_back(std::static_pointer_cast<MeshRenderer>(shared_from_this()));
}

std::vector<std::shared_ptr<MeshRenderer>> MeshRenderer::All() {
  auto& registry = Registry();
  std::vector<std::shared_ptr<MeshRenderer>> out;
  out.reserve(registry.size());
  // One pass does both jobs: the predicate removes dead entries and collects strong pointers to
  // the rest.
  registry.erase(std::remove_if(registry.begin(), registry.end(),
                                [&out](const std::weak_ptr<MeshRenderer>& w) {
                                  auto r = w.lock();
                                  if (!r || !r->alive()) return true;
                                  out.push_back(std::move(r));
                                  return false;
                                }),
                 registry.end());
  // Awake order can differ from construction order, hence the sort. The order numbers are unique,
  // so there are no ties.
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->order() < b->order(); });
  return out;
}

}  // namespace engine::render
