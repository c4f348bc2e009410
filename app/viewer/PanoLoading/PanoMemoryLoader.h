#pragma once
// Turns the memory manager's decisions into runs of the pano load and unload processes,
// chosen by pano type, and reports each outcome through its events:
//   E_OnPanoLoadingStarted (before the load process runs), E_OnPanoLoadingSuccess,
//   E_OnPanoLoadingFailure, E_OnPanoUnloadSuccess, E_OnPanoUnloadFailure, and
//   E_OnPanoUnloadCancelled when an unload settled without running (its wait for the
//   viewer was dropped; the pano keeps its textures).
//
// Checks throw (std::logic_error with the fixed messages) before any event: a load of a
// pano that is not NotLoaded or not important, an unload of a pano that is not Loaded, an
// unload of a pano of a type no process handles. A pano type no load process handles is a
// load failure (E_OnPanoLoadingFailure, no E_OnPanoLoadingStarted).
//
// Types 7 and 8 go to the depth-map processes unless DisableDepthmaps is set when the load
// is dispatched; the release always uses the family that loaded the pano.
//
// ResolvedVideoPanoImageSpotRequest: false from LoadVideoPanoImageSpots until its process
// answers, whatever the outcome. Main thread only; outcomes arriving after the loader is
// gone are dropped.
#include <memory>
#include <vector>

#include "engine/Delegate.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/VideoPano.h"

namespace Varnok::Pano {

class PanoMemoryState;
class LoadPanoIntoMemoryResponse;
class UnloadPanoFromMemoryResponse;

class PanoMemoryLoader {
 public:
  using PanoEvent = engine::Delegate<void(const std::shared_ptr<Varnok::Pano::Pano>&)>;
  using Handler = PanoEvent::CallbackType;

  explicit PanoMemoryLoader(PanoMemoryState* panoMemoryManager);

  static bool ResolvedVideoPanoImageSpotRequest() { return s_resolvedVideoPanoImageSpotRequest; }
  static void SetResolvedVideoPanoImageSpotRequest(bool value) { s_resolvedVideoPanoImageSpotRequest = value; }
  // Resets the static flag (tests).
  static void ResetStatics() { s_resolvedVideoPanoImageSpotRequest = false; }

  PanoEvent E_OnPanoLoadingStarted, E_OnPanoLoadingSuccess, E_OnPanoLoadingFailure, E_OnPanoUnloadSuccess,
      E_OnPanoUnloadFailure, E_OnPanoUnloadCancelled;

  void SubscribeToEvents(Handler loadingStarted, Handler loadingSuccess, Handler loadingFailure, Handler unloadSuccess,
                         Handler unloadFailure, Handler unloadCancelled);

  void LoadPanoIntoMemory(const std::shared_ptr<Varnok::Pano::Pano>& pano);
  void UnloadPanoFromMemory(const std::shared_ptr<Varnok::Pano::Pano>& pano);
  void LoadVideoPanoImageSpots(const std::shared_ptr<VideoPano>& videoPano);
  void UnloadImageSpots(const std::shared_ptr<VideoPano>& videoPano);

 private:
  enum class Family { Invalid, Spherical, Vstrip, Depthmap };
  Family LoadFamilyOf(const Varnok::Pano::Pano& pano) const;
  Family UnloadFamilyOf(const std::shared_ptr<Varnok::Pano::Pano>& pano);

  void TestValidityBeforeLoadingPano(const Varnok::Pano::Pano& pano) const;
  void TestValidityBeforeUnloadingPano(const Varnok::Pano::Pano& pano) const;
  void RunPanoLoadProcessBasedOnPanoType(const std::shared_ptr<Varnok::Pano::Pano>& pano, Family family);
  void RunPanoUnloadProcessBasedOnPanoType(const std::shared_ptr<Varnok::Pano::Pano>& pano, Family family);
  void OnLoadingPanoRequestResolved(const std::shared_ptr<LoadPanoIntoMemoryResponse>& response);
  void OnUnloadingPanoRequestResolved(const std::shared_ptr<UnloadPanoFromMemoryResponse>& response);

  PanoMemoryState* panoMemoryManager;
  // Panos the depth-map family loaded, so that the same family releases them.
  std::vector<std::weak_ptr<Varnok::Pano::Pano>> l_loadedWithDepthmaps;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  static inline bool s_resolvedVideoPanoImageSpotRequest = false;
};

}  // namespace Varnok::Pano
