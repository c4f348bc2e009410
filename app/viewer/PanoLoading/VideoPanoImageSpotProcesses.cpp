/*
 * Adapts the shared image-spot load and unload steps to a video pano: each Run keeps the typed
 * request and the pano in members, because the completion callback captures only this and reads
 * Request when it builds the answer.
 */
#include "viewer/PanoLoading/VideoPanoImageSpotProcesses.h"

namespace Varnok::Pano {

void LoadVideoPanoImageSpotsProcess::Run(std::shared_ptr<LoadPanoIntoMemoryRequest> request) {
  Request = OwnRequest<LoadSphericalVideoPanoImageSpotsIntoMemoryRequest>(request);
  vpano = Request->VideoPano;
  LoadImageSpots(vpano->ImageSpots, Request->IsOperationAsync, false,
                 [this] { AnswerLoad<LoadVideoImageSpotsResponse>(*this, Request, _allImageSpotsLoaded); });
}

void UnloadPanoImageSpotsProcess::Run(std::shared_ptr<UnloadPanoFromMemoryRequest> request) {
  Request = OwnRequest<UnloadPanoImageSpotsRequest>(request);
  vpano = Request->VideoPano;
  UnloadImageSpots(vpano->ImageSpots,
                   [this] { AnswerUnload<UnloadPanoImageSpotsResponse>(*this, Request, _allSpotsUnloaded); });
}

}  // namespace Varnok::Pano
