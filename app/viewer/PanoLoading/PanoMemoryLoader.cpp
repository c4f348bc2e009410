/*
 * Carries out single load and unload orders for panos. An order is checked, mapped to a process
 * family, wrapped in a request of that family and run; the answer comes back through a callback
 * and leaves as one of the events. The list of panos loaded with depth maps links the two
 * directions, since a release has to know how the load was done. Image spots of video panos take a
 * separate path that raises no events.
 */
#include "viewer/PanoLoading/PanoMemoryLoader.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Extensions/StringExtensions.h"
#include "foundation/Settings/SettingsManager.h"
#include "viewer/PanoLoading/DepthmapPanoProcesses.h"
#include "viewer/PanoLoading/PanoMemoryState.h"
#include "viewer/PanoLoading/SphericalPanoProcesses.h"
#include "viewer/PanoLoading/VideoPanoImageSpotProcesses.h"
#include "viewer/PanoLoading/VstripPanoProcesses.h"

namespace Varnok::Pano {

PanoMemoryLoader::PanoMemoryLoader(PanoMemoryState* panoMemoryManager) : panoMemoryManager(panoMemoryManager) {}

void PanoMemoryLoader::SubscribeToEvents(Handler loadingStarted, Handler loadingSuccess, Handler loadingFailure,
                                         Handler unloadSuccess, Handler unloadFailure, Handler unloadCancelled) {
  // Handlers are added to those already present, so a second call with the same handlers would
  // have each outcome reported twice.
  E_OnPanoLoadingStarted += std::move(loadingStarted);
  E_OnPanoLoadingSuccess += std::move(loadingSuccess);
  E_OnPanoLoadingFailure += std::move(loadingFailure);
  E_OnPanoUnloadSuccess += std::move(unloadSuccess);
  E_OnPanoUnloadFailure += std::move(unloadFailure);
  E_OnPanoUnloadCancelled += std::move(unloadCancelled);
}

PanoMemoryLoader::Family PanoMemoryLoader::LoadFamilyOf(const Varnok::Pano::Pano& pano) const {
  switch (pano.PanoType) {
    case PanoType::SphericalMonoStandard:
    case PanoType::SphericalStereoStandard:
      return Family::Spherical;
    case PanoType::CubeStripMonoHorizontal:
    case PanoType::CubeStripStereoHorizontal:
      return Family::Vstrip;
    case PanoType::SphericalMonoDepthmap:
    case PanoType::SphericalStereoDepthmap:
      // The setting is read at this moment and not stored. What remembers the choice for the later
      // release is the entry in l_loadedWithDepthmaps.
      return SettingsManager::CurrentDevSettings()->DisableDepthmaps() ? Family::Spherical : Family::Depthmap;
    default:
      return Family::Invalid;
  }
}

// The list is asked before the type, because the setting may have changed since the load. A
// SphericalMonoDepthmap pano loaded with depth maps on is found in the list and gives Depthmap,
// even if they are off by now. One loaded with them off is not listed and gives Spherical, even if
// they are on by now.
PanoMemoryLoader::Family PanoMemoryLoader::UnloadFamilyOf(const std::shared_ptr<Varnok::Pano::Pano>& pano) {
  // The entries are weak so that this list does not keep panos alive; those whose pano is gone are
  // dropped here.
  std::erase_if(l_loadedWithDepthmaps, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : l_loadedWithDepthmaps)
    if (weak.lock() == pano) return Family::Depthmap;
  switch (pano->PanoType) {
    case PanoType::SphericalMonoStandard:
    case PanoType::SphericalStereoStandard:
    case PanoType::SphericalMonoDepthmap:
    case PanoType::SphericalStereoDepthmap:
      return Family::Spherical;
    case PanoType::CubeStripMonoHorizontal:
    case PanoType::CubeStripStereoHorizontal:
      return Family::Vstrip;
    default:
      return Family::Invalid;
  }
}

void PanoMemoryLoader::TestValidityBeforeLoadingPano(const Varnok::Pano::Pano& pano) const {
  // A pano that is still loading is refused as well as a loaded one, so two load processes cannot
  // be started for the same pano through here.
  if (pano.LoadingState != LoadingState::NotLoaded) {
    throw std::logic_error(StringExtensions::Form("Pano {0} with invalid state {1} is being loaded into memory!",
                                                  pano.Name(), engine::json::EnumName(pano.LoadingState)));
  }
  const auto& important = panoMemoryManager->ImportantPanos();
  // Compares addresses, so another object describing the same pano does not count. The manager
  // therefore has to put a pano on its important list before asking for the load.
  if (std::none_of(important.begin(), important.end(), [&](const auto& p) { return p.get() == &pano; }))
    throw std::logic_error(StringExtensions::Form("Trying to load UNIMPORTANT pano: {0}", pano.Name()));
}

void PanoMemoryLoader::TestValidityBeforeUnloadingPano(const Varnok::Pano::Pano& pano) const {
  if (pano.LoadingState != LoadingState::Loaded) {
    throw std::logic_error(StringExtensions::Form("Pano {0} with invalid state {1} is being unloaded from memory!",
                                                  pano.Name(), engine::json::EnumName(pano.LoadingState)));
  }
}

void PanoMemoryLoader::LoadPanoIntoMemory(const std::shared_ptr<Varnok::Pano::Pano>& pano) {
  TestValidityBeforeLoadingPano(*pano);
  // The family is worked out once and passed on, so that the request and the process created later
  // belong together even if the setting changes in between.
  const Family family = LoadFamilyOf(*pano);
  if (family == Family::Invalid) {
    // Known before anything is listed as loading: reported as a failed load.
    engine::Log::Error("Trying to load pano of invalid type");
    // No start was reported, so the pano is not on the manager's loading list; its failure handler
    // copes, as removing an absent pano does nothing.
    ActionExtentions::InvokeIfNotNull(E_OnPanoLoadingFailure, pano);
    return;
  }
  // Has to come before the process runs. The manager adds the pano to its loading list here and
  // takes it off at the outcome; in the reverse order a quick answer would leave it listed and
  // occupying the single loading slot.
  ActionExtentions::InvokeIfNotNull(E_OnPanoLoadingStarted, pano);
  RunPanoLoadProcessBasedOnPanoType(pano, family);
}

void PanoMemoryLoader::RunPanoLoadProcessBasedOnPanoType(const std::shared_ptr<Varnok::Pano::Pano>& pano,
                                                         Family family) {
  // Forgets how this pano was loaded before. Without this, a pano reloaded as Spherical would
  // still be released as Depthmap, and repeated depth-map loads would pile up entries.
  std::erase_if(l_loadedWithDepthmaps, [&](const auto& weak) { return weak.expired() || weak.lock() == pano; });
  std::shared_ptr<LoadPanoIntoMemoryRequest> request;
  switch (family) {
    case Family::Spherical:
      request = std::make_shared<LoadSphericalPanoIntoMemoryRequest>(pano, true);
      break;
    case Family::Vstrip:
      request = std::make_shared<LoadVstripPanoIntoMemoryRequest>(pano, true);
      break;
    // Stands for Depthmap alone, since LoadPanoIntoMemory has already turned Invalid away.
    default:
      request = std::make_shared<LoadSphericalPanoWithDepthmapIntoMemoryRequest>(pano, true);
      // Listed before the outcome is known. After a failed load the entry does no harm: an unload
      // requires the Loaded state, and the next load removes the entry first.
      l_loadedWithDepthmaps.push_back(pano);
      break;
  }
  // The request can outlive this loader. The callback holds a weak reference to _alive, which
  // expires with the loader, and tests it before using this.
  std::weak_ptr<bool> alive = _alive;
  // Attached before the process is started, so that an answer given during the start is not
  // missed.
  request->E_OnRequestResolved += LoadPanoIntoMemoryRequest::TypedCallback(
      [this, alive](const std::shared_ptr<LoadPanoIntoMemoryResponse>& response) {
        if (!alive.expired()) OnLoadingPanoRequestResolved(response);
      });
  auto& processor = RequestProcessor<LoadPanoIntoMemoryRequest>::Instance();
  switch (family) {
    case Family::Spherical:
      processor.RunProcessFromRequest<LoadSphericalPanoIntoMemoryProcess>(request);
      break;
    case Family::Vstrip:
      processor.RunProcessFromRequest<LoadVstripPanoIntoMemoryProcess>(request);
      break;
    default:
      processor.RunProcessFromRequest<DepthmapPanoLoader>(request);
      break;
  }
}

void PanoMemoryLoader::OnLoadingPanoRequestResolved(const std::shared_ptr<LoadPanoIntoMemoryResponse>& response) {
  auto pano = response->TypedRequest()->Pano;
  if (response->IsOperationSuccessful()) {
    ActionExtentions::InvokeIfNotNull(E_OnPanoLoadingSuccess, pano);
  } else {
    ActionExtentions::InvokeIfNotNull(E_OnPanoLoadingFailure, pano);
  }
}

void PanoMemoryLoader::UnloadPanoFromMemory(const std::shared_ptr<Varnok::Pano::Pano>& pano) {
  TestValidityBeforeUnloadingPano(*pano);
  const Family family = UnloadFamilyOf(pano);
  // Unlike an unknown type at loading, this is thrown and not reported as an event: a pano that is
  // Loaded should have come through a family that exists.
  if (family == Family::Invalid) throw std::logic_error("Trying to unload pano of invalid type");
  RunPanoUnloadProcessBasedOnPanoType(pano, family);
}

void PanoMemoryLoader::RunPanoUnloadProcessBasedOnPanoType(const std::shared_ptr<Varnok::Pano::Pano>& pano,
                                                           Family family) {
  std::shared_ptr<UnloadPanoFromMemoryRequest> request;
  switch (family) {
    case Family::Spherical:
      request = std::make_shared<UnloadSphericalPanoFromMemoryRequest>(pano, true);
      break;
    case Family::Vstrip:
      request = std::make_shared<UnloadVstripPanoFromMemoryRequest>(pano, true);
      break;
    default:
      request = std::make_shared<UnloadSphericalPanoWithDepthmapFromMemoryRequest>(pano, true);
      break;
  }
  std::weak_ptr<bool> alive = _alive;
  request->E_OnRequestResolved += UnloadPanoFromMemoryRequest::TypedCallback(
      [this, alive](const std::shared_ptr<UnloadPanoFromMemoryResponse>& response) {
        if (!alive.expired()) OnUnloadingPanoRequestResolved(response);
      });
  auto& processor = RequestProcessor<UnloadPanoFromMemoryRequest>::Instance();
  switch (family) {
    case Family::Spherical:
      processor.RunProcessFromRequest<UnloadSphericalPanoFromMemoryProcess>(request);
      break;
    case Family::Vstrip:
      processor.RunProcessFromRequest<UnloadVstripPanoFromMemoryProcess>(request);
      break;
    default:
      processor.RunProcessFromRequest<DepthmapPanoUnloader>(request);
      break;
  }
}

void PanoMemoryLoader::OnUnloadingPanoRequestResolved(const std::shared_ptr<UnloadPanoFromMemoryResponse>& response) {
  auto pano = response->TypedRequest()->Pano;
  // Tested before success, because a cancelled answer is also an unsuccessful one. Taken for a
  // failure, it would reach the manager's failure handler, which throws.
  if (response->IsCancelled) {
    ActionExtentions::InvokeIfNotNull(E_OnPanoUnloadCancelled, pano);
  } else if (response->IsOperationSuccessful()) {
    // The entry goes only once the textures are released. After a cancelled or failed unload it
    // stays, so the next attempt picks the depth-map family again.
    std::erase_if(l_loadedWithDepthmaps, [&](const auto& weak) { return weak.expired() || weak.lock() == pano; });
    ActionExtentions::InvokeIfNotNull(E_OnPanoUnloadSuccess, pano);
  } else {
    ActionExtentions::InvokeIfNotNull(E_OnPanoUnloadFailure, pano);
  }
}

void PanoMemoryLoader::LoadVideoPanoImageSpots(const std::shared_ptr<VideoPano>& videoPano) {
  // Cleared before the process runs; clearing it afterwards could wipe out an answer that had
  // already arrived.
  s_resolvedVideoPanoImageSpotRequest = false;
  auto request = std::make_shared<LoadSphericalVideoPanoImageSpotsIntoMemoryRequest>(videoPano, true);
  // The callback touches only the static flag and captures nothing, so it needs no check that the
  // loader still exists.
  request->E_OnRequestResolved += LoadPanoIntoMemoryRequest::TypedCallback(
      [](const std::shared_ptr<LoadPanoIntoMemoryResponse>&) { s_resolvedVideoPanoImageSpotRequest = true; });
  RequestProcessor<LoadPanoIntoMemoryRequest>::Instance().RunProcessFromRequest<LoadVideoPanoImageSpotsProcess>(
      request);
}

void PanoMemoryLoader::UnloadImageSpots(const std::shared_ptr<VideoPano>& videoPano) {
  auto request = std::make_shared<UnloadPanoImageSpotsRequest>(videoPano, true);
  // The answer is deliberately ignored: no event is raised and the flag for image spots is left as
  // it is.
  request->E_OnRequestResolved +=
      UnloadPanoFromMemoryRequest::TypedCallback([](const std::shared_ptr<UnloadPanoFromMemoryResponse>&) {});
  RequestProcessor<UnloadPanoFromMemoryRequest>::Instance().RunProcessFromRequest<UnloadPanoImageSpotsProcess>(
      request);
}

}  // namespace Varnok::Pano
