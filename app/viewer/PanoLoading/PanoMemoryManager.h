#pragma once
// Decides which still panos have their pictures in memory: with the fixed limits (one
// loaded, one loading) only the selected pano. Video panos are not kept; only the load and
// release of their image spots are forwarded.
//
// Call order per selection: FlagCurrentPanoAsReadyForRemoval(), then TrySetSelectedPano(pano)
// for a still pano or TrySetSelectedPano(nullptr) for a video pano. The selected pano's
// load starts within TrySetSelectedPano; E_OnSelectedPanoLoaded(pano) follows (at once when
// it was already Loaded), or E_OnSelectedPanoNotSet(failed pano) after a failed load.
//
// The previous pano's release starts at the selection but waits for the viewer manager's
// ready notice with the next pano, so during a switch two panos are resident.
//
// Owner guarantees:
// - LastPano is the pano in view before the selection; it is recorded at a selection while
//   the last-pano lock is free and the lock is released at each completed switch (the
//   selected pano is in memory, or a video pano was selected).
// - After a failed load of the selected pano, LastPano becomes the selected pano again and
//   is listed as loaded and important while it is Loaded; the viewer then drops the waiting
//   release, which answers cancelled.
// - A failed load of a pano that is no longer selected changes nothing but the lists.
// - A cancelled release of a pano that is not important is queued again (it is released
//   at the next ready notice), so no pano's textures are left without an owner.
//
// Errors (std::logic_error, not caught): "Trying to load UNIMPORTANT pano: {0}",
// "Trying to enqueue NOT LOADED pano {0} for unloading", "Trying to enqueue LOADED pano
// {0} for loading", "Failed to unload pano: " + id, "Removing currently viewed pano " +
// name (the last reaches the code removing the pano from the library).
//
// Lives as long as its owner (the content manager); after it is gone its library
// subscriptions do nothing. Main thread only; every event is raised synchronously.
#include <memory>
#include <random>
#include <vector>

#include "engine/Delegate.h"
#include "viewer/PanoLoading/PanoMemoryLoader.h"
#include "viewer/PanoLoading/PanoMemoryQueue.h"
#include "viewer/PanoLoading/PanoMemoryState.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/VideoPano.h"

namespace Varnok::Pano {

class PanoConstellation;
class PanoLibrary;

class PanoMemoryManager : public PanoMemoryState {
 public:
  using PanoRef = std::shared_ptr<Varnok::Pano::Pano>;
  using PanoList = std::vector<PanoRef>;

  explicit PanoMemoryManager(PanoLibrary& panoLibrary);
  PanoMemoryManager(const PanoMemoryManager&) = delete;
  PanoMemoryManager& operator=(const PanoMemoryManager&) = delete;

  engine::Delegate<void(const PanoRef&)> E_OnSelectedPanoLoaded;
  engine::Delegate<void(const PanoRef&)> E_OnSelectedPanoNotSet;

  PanoRef SelectedPano;

  const PanoList& L_LoadedPanos() const { return l_loadedPanos; }
  const PanoList& L_LoadingPanos() const { return l_loadingPanos; }
  const PanoList& ImportantPanos() const override { return l_importantPanos; }
  bool IsMemorySpaceAvailable() const;
  bool IsLoadingSpaceAvailbale() const override;
  bool isSinglePanoLoadingMode() const { return loadedPanoLimit == 1 && loadingPanoLimit == 1; }
  std::shared_ptr<PanoConstellation> SelectedConstellation() const;
  const PanoRef& LastPano() const { return _lastPano; }
  // Ignored while the lock is held; otherwise stores the pano and takes the lock.
  void SetLastPano(const PanoRef& pano);
  bool IsLastPanoLocked() const { return isLastPanoLocked; }

  PanoMemoryQueue& Queue() { return *panoMemoryQueue; }
  PanoMemoryLoader& Loader() { return *panoMemoryLoader; }

  void FlagCurrentPanoAsReadyForRemoval();
  bool TrySetSelectedPano(const PanoRef& newSelectedPano);
  // Types VidSphericalMono and VidSphericalStereo only.
  void TryLoadVideoPanoImageSpots(const std::shared_ptr<VideoPano>& videoPano);
  void UnloadVideoPanoImageSpots(const std::shared_ptr<VideoPano>& videoPano);
  void FlagLastPanoAsReadyForRemoval();

  // Forwarded from the queue to the loader.
  void LoadPanoIntoMemory(const PanoRef& pano);
  void UnloadPanoFromMemory(const PanoRef& pano);

  bool IsImportant(const PanoRef& pano) const override;

 private:
  void TryLoadSelectedPanoIntoMemory();
  void EnsurePanoImportance(const PanoRef& pano);
  void EnqueueUnimportantPanosForUnload();
  void EnqueueImportantPanosForLoad();
  void EnqueueRandomNotSelectedNotLastPanoForUnload();
  void ReleaseLastPanoLock();

  void OnPanoLoadingStarted(const PanoRef& pano);
  void OnPanoLoadingSuccess(const PanoRef& pano);
  void OnPanoLoadingFailure(const PanoRef& pano);
  void OnPanoUnloadingSuccess(const PanoRef& pano);
  void OnPanoUnloadingFailure(const PanoRef& pano);
  void OnPanoUnloadingCancelled(const PanoRef& pano);
  void OnPanoAddedToLibrary(const PanoRef& pano);
  void OnPanoRemovedFromLibrary(const PanoRef& pano);
  void TestIfShouldBeImportantAndEnqueueForLoadIfSo(const PanoRef& pano);
  bool IsPanoViableForRemoval(const PanoRef& pano) const;
  void ForceRemoveImportantPano(const PanoRef& pano);

  PanoList l_loadedPanos;
  PanoList l_importantPanos;
  PanoList l_loadingPanos;
  std::unique_ptr<PanoMemoryQueue> panoMemoryQueue;
  std::unique_ptr<PanoMemoryLoader> panoMemoryLoader;
  int32_t loadedPanoLimit = 1;
  int32_t loadingPanoLimit = 1;
  PanoRef _lastPano;
  bool isLastPanoLocked = false;

  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::mt19937 _random{std::random_device{}()};
};

}  // namespace Varnok::Pano
