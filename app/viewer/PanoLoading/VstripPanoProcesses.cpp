/*
 * Loads or releases a strip pano as a chain of callbacks: the strip picture first, then the image
 * spots, then the answer. The pano's LoadingState carries the picture's result to the last step.
 * The answer rests on that state alone, so a failed image spot does not turn it into a failure.
 */
#include "viewer/PanoLoading/VstripPanoProcesses.h"

namespace Varnok::Pano {

void LoadVstripPanoIntoMemoryProcess::Run(std::shared_ptr<LoadPanoIntoMemoryRequest> request) {
  Request = OwnRequest<LoadVstripPanoIntoMemoryRequest>(request);
  pano = Request->Pano;
  pano->LoadingState = LoadingState::IsLoading;
  PanoPictureRequests::Load(pano->Images.at(0), Request->IsOperationAsync,
                            [this](bool success) { OnPanoTextureLoaded(success); });
}

void LoadVstripPanoIntoMemoryProcess::OnPanoTextureLoaded(bool success) {
  pano->LoadingState = success ? LoadingState::Loaded : LoadingState::NotLoaded;
  // The spots are loaded even when the strip failed; the answer still reports the failure.
  LoadImageSpots(pano->ImageSpots, Request->IsOperationAsync, true, [this] { OnAllImageSpotsLoaded(); });
}

void LoadVstripPanoIntoMemoryProcess::OnAllImageSpotsLoaded() {
  AnswerLoad<LoadVstripPanoIntoMemoryResponse>(*this, Request, pano->LoadingState == LoadingState::Loaded);
}

void UnloadVstripPanoFromMemoryProcess::Run(std::shared_ptr<UnloadPanoFromMemoryRequest> request) {
  Request = OwnRequest<UnloadVstripPanoFromMemoryRequest>(request);
  pano = Request->Pano;
  if (!Request->IsOperationAsync) {
    UnloadPanoTexture();
    return;
  }
  WaitForViewerReady([this] { UnloadPanoTexture(); },
                     [this] { AnswerUnload<UnloadVstripPanoFromMemoryResponse>(*this, Request, false, true); });
}

void UnloadVstripPanoFromMemoryProcess::UnloadPanoTexture() {
  const auto& image = pano->Image();
  // With no texture there is nothing to release and LoadingState is left as it was, so the answer
  // is a success only if it already read NotLoaded.
  if (!image || !image->Texture()) {
    UnloadImageSpots(pano->ImageSpots, [this] { OnAllImageSpotsUnloaded(); });
    return;
  }
  PanoPictureRequests::Unload(pano->Images.at(0), [this](bool success) {
    // A failed release puts the state back to Loaded.
    pano->LoadingState = success ? LoadingState::NotLoaded : LoadingState::Loaded;
    UnloadImageSpots(pano->ImageSpots, [this] { OnAllImageSpotsUnloaded(); });
  });
}

void UnloadVstripPanoFromMemoryProcess::OnAllImageSpotsUnloaded() {
  AnswerUnload<UnloadVstripPanoFromMemoryResponse>(*this, Request, pano->LoadingState == LoadingState::NotLoaded);
}

}  // namespace Varnok::Pano
