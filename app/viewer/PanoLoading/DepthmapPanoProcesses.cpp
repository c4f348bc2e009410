/*
 * Brings the pictures of a depth-map pano into memory and releases them again, each direction as a
 * chain of steps joined by callbacks. The callbacks capture this and use Request and pano, so a
 * process object has to live until it has answered. No result is handed down the chain: the
 * picture steps write pano->LoadingState, and the last step works out success from it.
 */
#include "viewer/PanoLoading/DepthmapPanoProcesses.h"

#include <exception>
#include <stdexcept>

#include "engine/Log.h"
#include "viewer/TextureLoading/TextureUnloader.h"

namespace Varnok::Pano {

namespace {
void ReleaseTextures(const std::shared_ptr<Picture>& picture) {
  if (picture) TextureUnloader::Instance()->UnloadPictureFromFile(picture, nullptr, true);
}
}  // namespace

void DepthmapPanoLoader::Run(std::shared_ptr<LoadPanoIntoMemoryRequest> request) {
  Request = OwnRequest<LoadSphericalPanoWithDepthmapIntoMemoryRequest>(request);
  pano = Request->Pano;
  pano->LoadingState = LoadingState::IsLoading;
  LoadDepthmapTextureViaPlugin();
}

void DepthmapPanoLoader::LoadDepthmapTextureViaPlugin() {
  if (!pano->Depthmaps) throw std::invalid_argument("Depth-map pano without depth maps");
  PanoPictureRequests::Load(pano->Depthmaps->at(0), Request->IsOperationAsync,
                            [this](bool success) { OnDepthmapTextureLoaded(success); });
}

void DepthmapPanoLoader::OnDepthmapTextureLoaded(bool success) {
  pano->LoadingState = success ? LoadingState::Loaded : LoadingState::NotLoaded;
  LoadPanoTextureViaPlugin();
}

void DepthmapPanoLoader::LoadPanoTextureViaPlugin() {
  PanoPictureRequests::Load(pano->Images.at(0), Request->IsOperationAsync,
                            [this](bool success) { OnPanoTextureLoaded(success); });
}

void DepthmapPanoLoader::OnPanoTextureLoaded(bool success) {
  pano->LoadingState = success ? LoadingState::Loaded : LoadingState::NotLoaded;
  // Nested callbacks keep the order: the animation frames start only after the image spots are
  // done, and the answer goes out after both. This step runs even when the colour picture failed.
  LoadImageSpots(pano->ImageSpots, Request->IsOperationAsync, false,
                 [this] { LoadVariants(pano->AnimationSpots, Request->IsOperationAsync, [this] { OnAllVariantsLoaded(); }); });
}

void DepthmapPanoLoader::OnAllVariantsLoaded() {
  AnswerLoad<LoadSphericalPanoWithDepthmapIntoMemoryResponse>(*this, Request,
                                                              pano->LoadingState == LoadingState::Loaded);
}

void DepthmapPanoUnloader::Run(std::shared_ptr<UnloadPanoFromMemoryRequest> request) {
  Request = OwnRequest<UnloadSphericalPanoWithDepthmapFromMemoryRequest>(request);
  pano = Request->Pano;
  if (!Request->IsOperationAsync) {
    UnloadPanoTexture();
    return;
  }
  // The second callback answers without touching the pano, so its state stays Loaded.
  // PanoMemoryManager::OnPanoUnloadingCancelled depends on that to list the pano as resident
  // again.
  WaitForViewerReady(
      [this] { UnloadPanoTexture(); },
      [this] { AnswerUnload<UnloadSphericalPanoWithDepthmapFromMemoryResponse>(*this, Request, false, true); });
}

void DepthmapPanoUnloader::UnloadPanoTexture() {
  const auto& image = pano->Image();
  if (image && image->Texture()) {
    RunUnloadDepthTextureRequest();
    RunUnloadPanoTextureRequest();
  }
  UnloadSpotsAndVariants();
}

void DepthmapPanoUnloader::RunUnloadDepthTextureRequest() {
  if (!pano->Depthmaps || pano->Depthmaps->empty()) return;
  const auto& first = pano->Depthmaps->at(0);
  // The source of the first depth picture decides for the whole list. A null first entry does not
  // stop the release, since ReleaseTextures skips null pictures.
  if (first && first->FileSource == FileSource::Resources) return;
  try {
    for (const auto& depth : *pano->Depthmaps) ReleaseTextures(depth);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Releasing a depth map failed: ") + e.what());
    pano->LoadingState = LoadingState::Loaded;
  }
}

void DepthmapPanoUnloader::RunUnloadPanoTextureRequest() {
  // Image() needs no null check here because UnloadPanoTexture has already made one. NotLoaded is
  // set although nothing is released, as the final answer reads only this state.
  if (pano->Image()->FileSource == FileSource::Resources) {
    pano->LoadingState = LoadingState::NotLoaded;
    return;
  }
  try {
    for (const auto& picture : pano->Images) ReleaseTextures(picture);
    // Reached only when every picture went through. If the second of two throws, this line is
    // skipped, the handler sets Loaded and the unload is answered as failed.
    pano->LoadingState = LoadingState::NotLoaded;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Releasing a pano picture failed: ") + e.what());
    pano->LoadingState = LoadingState::Loaded;
  }
}

void DepthmapPanoUnloader::UnloadSpotsAndVariants() {
  UnloadImageSpots(pano->ImageSpots,
                   [this] { UnloadVariants(pano->AnimationSpots, [this] { OnAllVariantsUnloaded(); }); });
}

void DepthmapPanoUnloader::OnAllVariantsUnloaded() {
  AnswerUnload<UnloadSphericalPanoWithDepthmapFromMemoryResponse>(*this, Request,
                                                                  pano->LoadingState == LoadingState::NotLoaded);
}

}  // namespace Varnok::Pano
