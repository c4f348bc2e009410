#pragma once
// The memory manager's two queues: panos waiting to be loaded and panos waiting to be
// released, each served from the front (duplicates are not prevented). Taking a pano from
// a queue raises e_onPanoQueuedForLoad or e_onPanoQueuedForUnload, which the manager
// forwards to the memory loader. Owned by PanoMemoryManager; main thread only.
#include <memory>
#include <vector>

#include "engine/Delegate.h"
#include "viewer/content_model/Pano.h"

namespace Varnok::Pano {

class PanoMemoryState;

class PanoMemoryQueue {
 public:
  using PanoRef = std::shared_ptr<Varnok::Pano::Pano>;
  using PanoList = std::vector<PanoRef>;

  explicit PanoMemoryQueue(PanoMemoryState* panoMemoryManager);

  engine::Delegate<void(const PanoRef&)> e_onPanoQueuedForLoad;
  engine::Delegate<void(const PanoRef&)> e_onPanoQueuedForUnload;

  const PanoList& L_LoadingQueue() const { return l_loadingQueue; }
  const PanoList& L_UnloadingQueue() const { return l_unloadingQueue; }

  // Not NotLoaded throws "Trying to enqueue LOADED pano {0} for loading".
  void EnqueuePanoForLoad(const PanoRef& pano);
  void EnqueuePanoForLoadIfImportant(const PanoRef& pano);
  // NotLoaded throws "Trying to enqueue NOT LOADED pano {0} for unloading"; leaves the
  // loading queue.
  void EnqueuePanoForUnload(const PanoRef& pano);
  void EnqueuePanoForUnloadIfNotImportant(const PanoRef& pano);
  void EnqueueAsFirstForLoad(const PanoRef& pano);
  void RemovePanoFromLoadingQueue(const PanoRef& pano);
  void RemovePanoFromUnloadingQueue(const PanoRef& pano);
  void ClearQueues();

  // Raises the unload of every Loaded pano in the queue (front first), then drops them
  // from the queue; the others wait.
  void UpdatePanoUnloadingQueue();
  // While the manager has loading space: takes the first pano off, then raises its load.
  void UpdatePanoLoadingQueue();
  void UpdateAllQueues();
  // Raises the load of the first queued pano whatever the space (single-pano mode).
  void ForcePushLoadingQueue();

 private:
  bool IsImportant(const PanoRef& pano) const;

  PanoList l_loadingQueue;
  PanoList l_unloadingQueue;
  PanoMemoryState* panoMemoryManager;
};

}  // namespace Varnok::Pano
