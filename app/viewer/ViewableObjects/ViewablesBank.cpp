/*
 * Hands out tiles that already exist in the scene before making new ones. InitializeInstance sorts
 * the tiles under each holder into a queue per type, and GetViewable takes from the front of the
 * matching queue, falling back to the template once it is empty. Nothing here puts a tile back.
 */
#include "viewer/ViewableObjects/ViewablesBank.h"

#include <stdexcept>

#include "viewer/ViewableObjects/ViewableObject.h"

namespace Varnok::Pano {

namespace {
// Every tile below `o` (itself included), inactive ones too, depth first.
void Collect(const std::shared_ptr<engine::Object>& o, std::deque<std::shared_ptr<ViewableObject>>& queue) {
  for (auto& tile : o->GetComponents<ViewableObject>()) queue.push_back(tile);
  for (auto& child : o->children()) Collect(child, queue);
}
}  // namespace

void ViewablesBank::InitializeInstance() {
  auto fill = [](const std::shared_ptr<engine::Object>& holder, std::deque<std::shared_ptr<ViewableObject>>& queue) {
    // A holder that is not set leaves its queue as it is.
    if (holder) Collect(holder, queue);
  };
  fill(_galleryViewablesHolder, _preloadedGalleryViews);
  fill(_panoViewablesHolder, _preloadedPanoViews);
  fill(_projectViewablesHolder, _preloadedProjectViews);
}

std::deque<std::shared_ptr<ViewableObject>>& ViewablesBank::QueueOf(ViewableType type) {
  switch (type) {
    case ViewableType::Gallery: return _preloadedGalleryViews;
    case ViewableType::Pano: return _preloadedPanoViews;
    case ViewableType::Project: return _preloadedProjectViews;
    // Types without a queue stop here, so GetViewable throws for them before it reaches the
    // template fallback.
    default: throw std::out_of_range("viewableType");
  }
}

size_t ViewablesBank::preloaded(ViewableType type) const {
  // The cast lets a const method share QueueOf's switch; only the size is read. It counts
  // destroyed tiles still in the queue.
  return const_cast<ViewablesBank*>(this)->QueueOf(type).size();
}

std::shared_ptr<ViewableObject> ViewablesBank::GetViewable(ViewableType type) {
  auto& queue = QueueOf(type);
  while (!queue.empty()) {
    auto tile = queue.front();
    queue.pop_front();
    // With a destroyed tile followed by a live one, the first is dropped and the second returned,
    // leaving the queue empty.
    if (!engine::IsAlive(tile)) continue;  // destroyed since it was queued
    if (auto o = tile->gameObject()) o->SetActive(true);
    return tile;
  }
  return ViewableObject::CreateFromTemplate(type);
}

}  // namespace Varnok::Pano
