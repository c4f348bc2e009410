/*
 * Keeps two ordered lists of panos and hands entries out through delegates. Enqueue calls only
 * edit the lists, some after checking the pano's state or asking panoMemoryManager about its
 * importance; no event is raised until an update call or ForcePushLoadingQueue runs. Loading is
 * held back by the manager's free space, unloading by the pano's own state.
 */
#include "viewer/PanoLoading/PanoMemoryQueue.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Extensions/StringExtensions.h"
#include "viewer/PanoLoading/PanoMemoryState.h"

namespace Varnok::Pano {

namespace {
// Drops one entry per call and does nothing when the pano is absent: removing A from [A, B, A]
// leaves [B, A]. Entries match by pointer, not by name.
void RemoveFirst(PanoMemoryQueue::PanoList& list, const PanoMemoryQueue::PanoRef& pano) {
  auto it = std::find(list.begin(), list.end(), pano);
  if (it != list.end()) list.erase(it);
}
}  // namespace

PanoMemoryQueue::PanoMemoryQueue(PanoMemoryState* panoMemoryManager) : panoMemoryManager(panoMemoryManager) {}

bool PanoMemoryQueue::IsImportant(const PanoRef& pano) const { return panoMemoryManager->IsImportant(pano); }

void PanoMemoryQueue::EnqueuePanoForLoad(const PanoRef& pano) {
  if (!pano->IsNotLoaded())
    throw std::logic_error(StringExtensions::Form("Trying to enqueue LOADED pano {0} for loading", pano->Name()));
  l_loadingQueue.push_back(pano);
}

void PanoMemoryQueue::EnqueuePanoForLoadIfImportant(const PanoRef& pano) {
  if (IsImportant(pano)) EnqueuePanoForLoad(pano);
}

void PanoMemoryQueue::EnqueuePanoForUnload(const PanoRef& pano) {
  if (pano->IsNotLoaded())
    throw std::logic_error(StringExtensions::Form("Trying to enqueue NOT LOADED pano {0} for unloading", pano->Name()));
  RemovePanoFromLoadingQueue(pano);
  l_unloadingQueue.push_back(pano);
}

void PanoMemoryQueue::EnqueuePanoForUnloadIfNotImportant(const PanoRef& pano) {
  if (!IsImportant(pano)) EnqueuePanoForUnload(pano);
}

void PanoMemoryQueue::EnqueueAsFirstForLoad(const PanoRef& pano) { l_loadingQueue.insert(l_loadingQueue.begin(), pano); }

void PanoMemoryQueue::RemovePanoFromLoadingQueue(const PanoRef& pano) { RemoveFirst(l_loadingQueue, pano); }

void PanoMemoryQueue::RemovePanoFromUnloadingQueue(const PanoRef& pano) { RemoveFirst(l_unloadingQueue, pano); }

void PanoMemoryQueue::ClearQueues() {
  l_loadingQueue.clear();
  l_unloadingQueue.clear();
}

void PanoMemoryQueue::UpdatePanoUnloadingQueue() {
  // Walks a copy: the releases raised here may change the queue under the walk.
  const PanoList walk = l_unloadingQueue;
  PanoList raised;
  for (const auto& pano : walk) {
    if (!pano->IsLoaded()) continue;
    ActionExtentions::InvokeIfNotNull(e_onPanoQueuedForUnload, pano);
    raised.push_back(pano);
  }
  // Erased by pano rather than by position, since handlers may have shifted the queue. With B not
  // Loaded, [A, B, C] raises A and C and leaves [B].
  for (const auto& pano : raised) RemoveFirst(l_unloadingQueue, pano);
}

void PanoMemoryQueue::UpdatePanoLoadingQueue() {
  while (panoMemoryManager->IsLoadingSpaceAvailbale() && !l_loadingQueue.empty()) {
    auto pano = l_loadingQueue.front();
    // The entry goes before the event is raised, so a handler that edits the queue cannot make
    // this step drop a different pano.
    l_loadingQueue.erase(l_loadingQueue.begin());
    ActionExtentions::InvokeIfNotNull(e_onPanoQueuedForLoad, pano);
  }
}

void PanoMemoryQueue::UpdateAllQueues() {
  // Unloads go first, so space they give back within the call already counts in the loading pass.
  UpdatePanoUnloadingQueue();
  UpdatePanoLoadingQueue();
}

void PanoMemoryQueue::ForcePushLoadingQueue() {
  if (l_loadingQueue.empty()) return;
  auto pano = l_loadingQueue.front();
  l_loadingQueue.erase(l_loadingQueue.begin());
  ActionExtentions::InvokeIfNotNull(e_onPanoQueuedForLoad, pano);
}

}  // namespace Varnok::Pano
