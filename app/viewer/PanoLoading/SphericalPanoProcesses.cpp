/*
 * Chains the shared load and unload steps into the two processes for spherical panos. Run checks
 * the request type and stores the pano, the main picture is handled first, and then image spots
 * and animation frames follow through nested continuations. The outcome is not carried along the
 * chain: the final step reads it back from the pano's LoadingState, so that state has to stay
 * untouched after the main picture is settled.
 */
#include "viewer/PanoLoading/SphericalPanoProcesses.h"

namespace Varnok::Pano {

void LoadSphericalPanoIntoMemoryProcess::Run(std::shared_ptr<LoadPanoIntoMemoryRequest> request) {
  Request = OwnRequest<LoadSphericalPanoIntoMemoryRequest>(request);
  retry = 0;
  pano = Request->Pano;
  pano->LoadingState = LoadingState::IsLoading;
  LoadPanoTexture();
}

void LoadSphericalPanoIntoMemoryProcess::LoadPanoTexture() {
  // Cleared before the request, since an answer within the call sets it to true.
  PluginSentResponse = false;
  PanoPictureRequests::Load(pano->Images.at(0), Request->IsOperationAsync,
                            [this](bool success) { OnPanoTextureLoaded(success); });
}

void LoadSphericalPanoIntoMemoryProcess::OnPanoTextureLoaded(bool success) {
  PluginSentResponse = true;
  pano->LoadingState = success ? LoadingState::Loaded : LoadingState::NotLoaded;
  // The failure count is raised before the test: failures 1 and 2 try again, failure 3 gives 3 <=
  // 2 and falls through. Spots and frames are then loaded even though the pano ended NotLoaded.
  if (!success && ++retry <= 2) {
    LoadPanoTexture();
    return;
  }
  LoadImageSpots(pano->ImageSpots, Request->IsOperationAsync, false,
                 [this] { LoadVariants(pano->AnimationSpots, Request->IsOperationAsync, [this] { OnAllVariantsLoaded(); }); });
}

void LoadSphericalPanoIntoMemoryProcess::OnAllVariantsLoaded() {
  AnswerLoad<LoadSphericalPanoIntoMemoryResponse>(*this, Request, pano->LoadingState == LoadingState::Loaded);
}

void UnloadSphericalPanoFromMemoryProcess::Run(std::shared_ptr<UnloadPanoFromMemoryRequest> request) {
  Request = OwnRequest<UnloadSphericalPanoFromMemoryRequest>(request);
  pano = Request->Pano;
  UnloadPanoTexture();
}

void UnloadSphericalPanoFromMemoryProcess::UnloadPanoTexture() {
  if (!Request->IsOperationAsync) {
    OnPanoTextureUnloaded();
    return;
  }
  WaitForViewerReady([this] { OnPanoTextureUnloaded(); },
                     [this] { AnswerUnload<UnloadSphericalPanoFromMemoryResponse>(*this, Request, false, true); });
}

void UnloadSphericalPanoFromMemoryProcess::OnPanoTextureUnloaded() {
  auto spotsThenVariants = [this] {
    UnloadImageSpots(pano->ImageSpots,
                     [this] { UnloadVariants(pano->AnimationSpots, [this] { OnAllVariantsUnloaded(); }); });
  };
  const auto& image = pano->Image();
  if (!image || !image->Texture()) {
    spotsThenVariants();
    return;
  }
  // The continuation is captured by copy because the answer may come after this method has
  // returned.
  PanoPictureRequests::Unload(pano->Images.at(0), [this, spotsThenVariants](bool success) {
    pano->LoadingState = success ? LoadingState::NotLoaded : LoadingState::Loaded;
    spotsThenVariants();
  });
}

void UnloadSphericalPanoFromMemoryProcess::OnAllVariantsUnloaded() {
  AnswerUnload<UnloadSphericalPanoFromMemoryResponse>(*this, Request, pano->LoadingState == LoadingState::NotLoaded);
}

}  // namespace Varnok::Pano
