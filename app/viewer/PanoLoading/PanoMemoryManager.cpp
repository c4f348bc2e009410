/*
 * Keeps the books on which panos are wanted, loading and loaded, and turns each selection into
 * queue entries and loads. A selection rebuilds the important list, queues releases and loads from
 * it, and then lets the queues run; the queue calls back into this class, which forwards to the
 * loader. The loader's events update the lists and run the queues again, so one outcome sets off
 * the next step. The last pano and its lock remember what to fall back on when a load fails.
 */
#include "viewer/PanoLoading/PanoMemoryManager.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Extensions/StringExtensions.h"
#include "viewer/content_model/PanoramicContent.h"
#include "viewer/libraries/PanoLibrary.h"

namespace Varnok::Pano {

namespace {
// Panos are compared by pointer here and in the two helpers below, so two objects with the same
// content count as different panos.
bool Contains(const PanoMemoryManager::PanoList& list, const PanoMemoryManager::PanoRef& pano) {
  return std::find(list.begin(), list.end(), pano) != list.end();
}
void RemoveFirst(PanoMemoryManager::PanoList& list, const PanoMemoryManager::PanoRef& pano) {
  auto it = std::find(list.begin(), list.end(), pano);
  if (it != list.end()) list.erase(it);
}
void AddOnce(PanoMemoryManager::PanoList& list, const PanoMemoryManager::PanoRef& pano) {
  if (!Contains(list, pano)) list.push_back(pano);
}
}  // namespace

PanoMemoryManager::PanoMemoryManager(PanoLibrary& panoLibrary) {
  l_loadedPanos.reserve(5);
  l_importantPanos.reserve(10);
  l_loadingPanos.reserve(5);
  loadedPanoLimit = 1;
  loadingPanoLimit = 1;
  std::weak_ptr<bool> alive = _alive;
  // The library may outlive this manager and keeps the handler, so the weak token is tested before
  // this is used. The queue and loader below are owned by the manager and are bound directly.
  panoLibrary.E_OnElementAdded += [this, alive](const PanoRef& pano) {
    if (!alive.expired()) OnPanoAddedToLibrary(pano);
  };
  panoLibrary.E_OnElementRemoval += [this, alive](const PanoRef& pano) {
    if (!alive.expired()) OnPanoRemovedFromLibrary(pano);
  };
  panoMemoryQueue = std::make_unique<PanoMemoryQueue>(this);
  panoMemoryQueue->e_onPanoQueuedForLoad += engine::Bind(this, &PanoMemoryManager::LoadPanoIntoMemory);
  panoMemoryQueue->e_onPanoQueuedForUnload += engine::Bind(this, &PanoMemoryManager::UnloadPanoFromMemory);
  panoMemoryLoader = std::make_unique<PanoMemoryLoader>(this);
  panoMemoryLoader->SubscribeToEvents(
      engine::Bind(this, &PanoMemoryManager::OnPanoLoadingStarted), engine::Bind(this, &PanoMemoryManager::OnPanoLoadingSuccess),
      engine::Bind(this, &PanoMemoryManager::OnPanoLoadingFailure),
      engine::Bind(this, &PanoMemoryManager::OnPanoUnloadingSuccess),
      engine::Bind(this, &PanoMemoryManager::OnPanoUnloadingFailure),
      engine::Bind(this, &PanoMemoryManager::OnPanoUnloadingCancelled));
}

bool PanoMemoryManager::IsMemorySpaceAvailable() const {
  // A pano being loaded already counts as using memory. With a limit of 1, one loading and none
  // loaded gives 1 < 1, so there is no room for another.
  return static_cast<int32_t>(l_loadingPanos.size() + l_loadedPanos.size()) < loadedPanoLimit;
}

bool PanoMemoryManager::IsLoadingSpaceAvailbale() const {
  return static_cast<int32_t>(l_loadingPanos.size()) < loadingPanoLimit && IsMemorySpaceAvailable();
}

std::shared_ptr<PanoConstellation> PanoMemoryManager::SelectedConstellation() const {
  return SelectedPano ? SelectedPano->Constellation : nullptr;
}

void PanoMemoryManager::SetLastPano(const PanoRef& pano) {
  // Keeps the pano that was really in view. If the user goes from a first pano to a second and on
  // to a third before the second has loaded, the second call is ignored and the first pano stays
  // the one to return to.
  if (isLastPanoLocked) return;
  _lastPano = pano;
  isLastPanoLocked = true;
}

void PanoMemoryManager::ReleaseLastPanoLock() { isLastPanoLocked = false; }

bool PanoMemoryManager::IsImportant(const PanoRef& pano) const { return Contains(l_importantPanos, pano); }

void PanoMemoryManager::LoadPanoIntoMemory(const PanoRef& pano) { panoMemoryLoader->LoadPanoIntoMemory(pano); }

void PanoMemoryManager::UnloadPanoFromMemory(const PanoRef& pano) { panoMemoryLoader->UnloadPanoFromMemory(pano); }

// ---- selection ----

void PanoMemoryManager::FlagCurrentPanoAsReadyForRemoval() {
  if (!SelectedPano || SelectedPano->IsNotLoaded()) return;
  // Taking the pano off the lists before its release has finished frees its slot in the count. The
  // selection that follows then finds 0 of 1 in use and can start its load at once.
  RemoveFirst(l_importantPanos, SelectedPano);
  RemoveFirst(l_loadedPanos, SelectedPano);
  RemoveFirst(l_loadingPanos, SelectedPano);
  panoMemoryQueue->EnqueuePanoForUnload(SelectedPano);
  panoMemoryQueue->UpdatePanoUnloadingQueue();
}

bool PanoMemoryManager::TrySetSelectedPano(const PanoRef& newSelectedPano) {
  if (newSelectedPano == SelectedPano) return false;
  // Has to run before SelectedPano is overwritten, as it records the outgoing selection.
  SetLastPano(SelectedPano);
  SelectedPano = newSelectedPano;
  // Entries made for the earlier selection no longer apply; the calls below fill the queues again
  // from the new important list.
  panoMemoryQueue->ClearQueues();
  l_importantPanos.clear();
  // With both limits at 1 this block is skipped and the selected pano is the only important one.
  // With higher limits, linked still panos count too; expired links and other kinds of content
  // drop out at the cast and the type test.
  if (!isSinglePanoLoadingMode() && newSelectedPano && newSelectedPano->Constellation) {
    for (const auto& weak : newSelectedPano->Constellation->ConnectedPanoramics()) {
      auto linked = std::dynamic_pointer_cast<Varnok::Pano::Pano>(weak.lock());
      if (linked && linked->ViewableType() == ViewableType::Pano) EnsurePanoImportance(linked);
    }
  }
  EnsurePanoImportance(newSelectedPano);
  EnqueueUnimportantPanosForUnload();
  EnqueueImportantPanosForLoad();
  TryLoadSelectedPanoIntoMemory();
  panoMemoryQueue->UpdatePanoUnloadingQueue();
  panoMemoryQueue->UpdatePanoLoadingQueue();
  if (isSinglePanoLoadingMode()) panoMemoryQueue->ForcePushLoadingQueue();
  // A video pano has nothing to load: the switch is complete as far as memory goes.
  if (!newSelectedPano) ReleaseLastPanoLock();
  return true;
}

void PanoMemoryManager::EnsurePanoImportance(const PanoRef& pano) {
  if (pano) AddOnce(l_importantPanos, pano);
}

void PanoMemoryManager::EnqueueUnimportantPanosForUnload() {
  // Works on a copy, because a finished release removes panos from l_loadedPanos and would upset a
  // loop over the list itself.
  const PanoList loaded = l_loadedPanos;
  for (const auto& pano : loaded)
    if (!IsImportant(pano)) panoMemoryQueue->EnqueuePanoForUnload(pano);
  // The pano to fall back on is taken out again, so that it stays available until the switch is
  // complete.
  if (_lastPano) panoMemoryQueue->RemovePanoFromUnloadingQueue(_lastPano);
}

void PanoMemoryManager::EnqueueImportantPanosForLoad() {
  const PanoList important = l_importantPanos;
  for (const auto& pano : important) {
    // The selected pano is left out because TryLoadSelectedPanoIntoMemory gives it precedence.
    // Loaded and loading panos need no further load.
    if (pano == SelectedPano || Contains(l_loadedPanos, pano) || Contains(l_loadingPanos, pano)) continue;
    panoMemoryQueue->EnqueuePanoForLoad(pano);
  }
}

void PanoMemoryManager::TryLoadSelectedPanoIntoMemory() {
  if (!SelectedPano || SelectedPano->IsStillLoading()) return;
  if (SelectedPano->IsLoaded()) {
    ReleaseLastPanoLock();
    ActionExtentions::InvokeIfNotNull(E_OnSelectedPanoLoaded, SelectedPano);
    return;
  }
  if (!IsImportant(SelectedPano))
    throw std::logic_error(StringExtensions::Form("Trying to load UNIMPORTANT pano: {0}", SelectedPano->Name()));
  if (IsLoadingSpaceAvailbale()) {
    panoMemoryLoader->LoadPanoIntoMemory(SelectedPano);
    return;
  }
  // No room yet: the pano goes to the head of the queue and another one is marked for release. The
  // load gets its chance when OnPanoUnloadingSuccess updates the loading queue.
  panoMemoryQueue->EnqueueAsFirstForLoad(SelectedPano);
  EnqueueRandomNotSelectedNotLastPanoForUnload();
}

void PanoMemoryManager::EnqueueRandomNotSelectedNotLastPanoForUnload() {
  // A release that is already waiting will make room, so no further pano is given up.
  if (l_loadedPanos.empty() || !panoMemoryQueue->L_UnloadingQueue().empty()) return;
  // Drawn among the eligible panos only, so the draw always ends.
  PanoList eligible;
  for (const auto& pano : l_loadedPanos)
    if (pano != SelectedPano && pano != _lastPano) eligible.push_back(pano);
  if (eligible.empty()) return;
  // Both bounds are included, hence size - 1: three eligible panos give an index from 0 to 2. The
  // early return above keeps an empty list from wrapping this round to a huge number.
  std::uniform_int_distribution<size_t> pick(0, eligible.size() - 1);
  panoMemoryQueue->EnqueuePanoForUnload(eligible[pick(_random)]);
}

void PanoMemoryManager::FlagLastPanoAsReadyForRemoval() {
  if (_lastPano) {
    if (isSinglePanoLoadingMode()) {
      panoMemoryQueue->EnqueuePanoForUnload(_lastPano);
    } else {
      panoMemoryQueue->EnqueuePanoForUnloadIfNotImportant(_lastPano);
    }
    panoMemoryQueue->UpdatePanoUnloadingQueue();
  }
  ReleaseLastPanoLock();
}

// ---- video panos ----

void PanoMemoryManager::TryLoadVideoPanoImageSpots(const std::shared_ptr<VideoPano>& videoPano) {
  if (!videoPano) return;
  if (videoPano->PanoType != PanoType::VidSphericalMono && videoPano->PanoType != PanoType::VidSphericalStereo) return;
  panoMemoryLoader->LoadVideoPanoImageSpots(videoPano);
}

void PanoMemoryManager::UnloadVideoPanoImageSpots(const std::shared_ptr<VideoPano>& videoPano) {
  if (videoPano) panoMemoryLoader->UnloadImageSpots(videoPano);
}

// ---- loader results ----

void PanoMemoryManager::OnPanoLoadingStarted(const PanoRef& pano) { l_loadingPanos.push_back(pano); }

void PanoMemoryManager::OnPanoLoadingSuccess(const PanoRef& pano) {
  l_loadedPanos.push_back(pano);
  RemoveFirst(l_loadingPanos, pano);
  // Both lists are up to date before the event goes out, so a handler that asks for the loaded
  // panos finds this one among them.
  if (pano == SelectedPano) {
    ReleaseLastPanoLock();
    ActionExtentions::InvokeIfNotNull(E_OnSelectedPanoLoaded, pano);
  }
  // The selection moved on while it loaded.
  if (!IsImportant(pano) && pano->IsLoaded()) panoMemoryQueue->EnqueuePanoForUnload(pano);
  panoMemoryQueue->UpdatePanoUnloadingQueue();
  panoMemoryQueue->UpdatePanoLoadingQueue();
}

void PanoMemoryManager::OnPanoLoadingFailure(const PanoRef& failed) {
  const PanoRef pano = failed;  // may be SelectedPano itself, which changes below
  const bool wasSelected = pano == SelectedPano;
  if (wasSelected) {
    // The pano still in view is owned again: selected, important and listed as loaded.
    SelectedPano = _lastPano;
    if (SelectedPano && SelectedPano->IsLoaded()) {
      EnsurePanoImportance(SelectedPano);
      // FlagCurrentPanoAsReadyForRemoval has normally taken this pano off the list. AddOnce also
      // covers a selection made without that call, where it is still listed.
      AddOnce(l_loadedPanos, SelectedPano);
      panoMemoryQueue->RemovePanoFromUnloadingQueue(SelectedPano);
    }
  }
  RemoveFirst(l_loadingPanos, pano);
  panoMemoryQueue->UpdatePanoUnloadingQueue();
  panoMemoryQueue->UpdatePanoLoadingQueue();
  // Raised last, with the lists and SelectedPano settled, so a handler may select another pano. It
  // receives the pano that failed, not the one restored.
  if (wasSelected) ActionExtentions::InvokeIfNotNull(E_OnSelectedPanoNotSet, pano);
}

void PanoMemoryManager::OnPanoUnloadingSuccess(const PanoRef& pano) {
  RemoveFirst(l_loadedPanos, pano);
  // The pano became important again while its release was under way, so it is queued to be loaded
  // anew.
  if (IsImportant(pano)) panoMemoryQueue->EnqueuePanoForLoad(pano);
  panoMemoryQueue->UpdatePanoUnloadingQueue();
  panoMemoryQueue->UpdatePanoLoadingQueue();
}

void PanoMemoryManager::OnPanoUnloadingFailure(const PanoRef& pano) {
  throw std::logic_error("Failed to unload pano: " + pano->Id());
}

void PanoMemoryManager::OnPanoUnloadingCancelled(const PanoRef& pano) {
  if (!pano->IsLoaded()) return;
  // Counts the pano against the memory limit again, since its textures are still there.
  AddOnce(l_loadedPanos, pano);
  if (IsImportant(pano)) return;
  // Still resident and no longer wanted: released at the next ready notice.
  panoMemoryQueue->EnqueuePanoForUnload(pano);
  panoMemoryQueue->UpdatePanoUnloadingQueue();
}

// ---- library ----

void PanoMemoryManager::OnPanoAddedToLibrary(const PanoRef& pano) { TestIfShouldBeImportantAndEnqueueForLoadIfSo(pano); }

void PanoMemoryManager::TestIfShouldBeImportantAndEnqueueForLoadIfSo(const PanoRef& pano) {
  if (!SelectedPano || !SelectedPano->Constellation) return;
  const auto& connected = SelectedPano->Constellation->ConnectedPanoramics();
  const bool linked = std::any_of(connected.begin(), connected.end(),
                                  [&](const auto& weak) { return weak.lock().get() == pano.get(); });
  if (!linked) return;
  // Importance comes before queueing, because the loader throws for a pano that is not on the
  // important list.
  EnsurePanoImportance(pano);
  panoMemoryQueue->EnqueuePanoForLoad(pano);
  panoMemoryQueue->UpdatePanoLoadingQueue();
}

bool PanoMemoryManager::IsPanoViableForRemoval(const PanoRef& pano) const {
  if (pano->IsStillLoading() || pano == SelectedPano) return false;
  // The last pano is protected only while a switch is under way; once the lock is released it may
  // be removed like any other.
  return !(isLastPanoLocked && pano == _lastPano);
}

void PanoMemoryManager::OnPanoRemovedFromLibrary(const PanoRef& pano) {
  if (!IsPanoViableForRemoval(pano)) throw std::logic_error("Removing currently viewed pano " + pano->Name());
  if (IsImportant(pano)) ForceRemoveImportantPano(pano);
}

void PanoMemoryManager::ForceRemoveImportantPano(const PanoRef& pano) {
  // Has to precede the release. Otherwise OnPanoUnloadingSuccess would still find the pano
  // important and queue it for loading again.
  RemoveFirst(l_importantPanos, pano);
  if (pano->IsLoaded()) {
    panoMemoryQueue->EnqueuePanoForUnload(pano);
    panoMemoryQueue->UpdatePanoUnloadingQueue();
  } else if (pano->IsNotLoaded()) {
    panoMemoryQueue->RemovePanoFromLoadingQueue(pano);
  }
}

}  // namespace Varnok::Pano
