/*
 * Runs lists of pictures through load or release requests one after another, using callbacks
 * instead of a loop. Each stage stores its continuation, fills a queue and calls its "next"
 * method; that method takes one item, sends a request and is called again from the answer until
 * the queue is empty, when the continuation runs. Animation spots nest two such queues: the frames
 * of one spot drain before the next spot is taken. The queues and continuations are members, so
 * one object can run only one pass of a given stage at a time.
 */
#include "viewer/PanoLoading/PanoProcessSteps.h"

#include <stdexcept>

#include "engine/Log.h"
#include "foundation/Settings/SettingsManager.h"
#include "records/SceneObject/ImageSpot.h"
#include "viewer/TextureLoading/LoadPictureDataProcess.h"
#include "viewer/TextureLoading/UnloadPictureDataProcess.h"
#include "viewer/Viewer/PanoViewerManager.h"

namespace Varnok::Pano {

void PanoPictureRequests::Load(const std::shared_ptr<Picture>& picture, bool isOperationAsync,
                               std::function<void(bool)> onAnswer) {
  if (!picture) throw std::invalid_argument("No picture to load");
  // Mip maps decide the filter as well: Trilinear when they are on, Bilinear when off. Anisotropy
  // is set on its own, to 16 or 0.
  const auto dev = SettingsManager::CurrentDevSettings();
  const bool mipmaps = dev->MipMaps();
  auto request = std::make_shared<LoadPictureDataRequest>(
      picture, isOperationAsync, mipmaps, true,
      mipmaps ? engine::render::FilterMode::Trilinear : engine::render::FilterMode::Bilinear, dev->Aniso() ? 16 : 0);
  // The callback must be attached before the process runs, because the answer may arrive inside
  // the run call below.
  request->E_OnRequestResolved += LoadPictureDataRequest::TypedCallback(
      [onAnswer = std::move(onAnswer)](const std::shared_ptr<LoadPictureDataResponse>& response) {
        // A null response counts as failure, so the chain still gets its answer and moves on.
        onAnswer(response && response->IsOperationSuccessful());
      });
  RequestProcessor<LoadPictureDataRequest>::Instance().RunProcessFromRequest<LoadPictureDataProcess>(request);
}

void PanoPictureRequests::Unload(const std::shared_ptr<Picture>& picture, std::function<void(bool)> onAnswer) {
  if (!picture) throw std::invalid_argument("No picture to release");
  auto request = std::make_shared<UnloadPictureDataRequest>(picture, false, false);
  request->E_OnRequestResolved += UnloadPictureDataRequest::TypedCallback(
      [onAnswer = std::move(onAnswer)](const std::shared_ptr<UnloadPictureDataResponse>& response) {
        onAnswer(response && response->IsOperationSuccessful());
      });
  RequestProcessor<UnloadPictureDataRequest>::Instance().RunProcessFromRequest<UnloadPictureDataProcess>(request);
}

// ---- load ----

void PanoLoadSteps::LoadImageSpots(const std::vector<std::shared_ptr<::ImageSpot>>& spots, bool isAsync,
                                   bool failedSpotsNotLoaded, std::function<void()> then) {
  _isAsync = isAsync;
  _failedSpotsNotLoaded = failedSpotsNotLoaded;
  _afterSpots = std::move(then);
  _imageSpotsQueue.assign(spots.begin(), spots.end());
  LoadNextImageSpot();
}

void PanoLoadSteps::LoadNextImageSpot() {
  if (_imageSpotsQueue.empty()) {
    // The continuation is moved to a local before the call: it may end the process, and the
    // running function must not depend on a member. For the same reason nothing touches this
    // object after then().
    auto then = std::move(_afterSpots);
    then();
    return;
  }
  auto spot = _imageSpotsQueue.front();
  _imageSpotsQueue.pop_front();
  auto picture = spot->Image;
  // The picture is captured by value, so the answer updates the one that was requested even if the
  // spot's Image has been replaced since.
  PanoPictureRequests::Load(picture, _isAsync, [this, picture](bool success) {
    if (success) {
      picture->LoadingState = LoadingState::Loaded;
    } else {
      _allImageSpotsLoaded = false;
      if (_failedSpotsNotLoaded) picture->LoadingState = LoadingState::NotLoaded;
    }
    LoadNextImageSpot();
  });
}

void PanoLoadSteps::LoadVariants(const std::vector<std::shared_ptr<AnimationSpot>>& spots, bool isAsync,
                                 std::function<void()> then) {
  _isAsync = isAsync;
  _afterVariants = std::move(then);
  _variantsQueue.assign(spots.begin(), spots.end());
  LoadNextVariant();
}

void PanoLoadSteps::LoadNextVariant() {
  if (_variantsQueue.empty()) {
    auto then = std::move(_afterVariants);
    then();
    return;
  }
  auto spot = _variantsQueue.front();
  _variantsQueue.pop_front();
  // The queue is already empty here, because LoadNextFrame comes back to LoadNextVariant only
  // after taking the last frame. A spot without frames goes straight on to the next spot.
  _framesQueue.assign(spot->Frames.begin(), spot->Frames.end());
  LoadNextFrame();
}

void PanoLoadSteps::LoadNextFrame() {
  if (_framesQueue.empty()) {
    LoadNextVariant();
    return;
  }
  AnimationFrame frame = _framesQueue.front();
  _framesQueue.pop_front();
  // The right eye is requested from the left eye's answer, which keeps one request outstanding at
  // a time. Both results are ignored, so a failed frame leaves no trace in _allImageSpotsLoaded.
  PanoPictureRequests::Load(frame.LeftEyeTexture, _isAsync, [this, right = frame.RightEyeTexture](bool) {
    PanoPictureRequests::Load(right, _isAsync, [this](bool) { LoadNextFrame(); });
  });
}

// ---- unload ----

void PanoUnloadSteps::WaitForViewerReady(std::function<void()> step, std::function<void()> cancelled) {
  auto viewerManager = PanoViewerManager::InScene();
  if (!viewerManager) {
    engine::Log::Warning("No pano viewer manager in the scene: releasing at once");
    step();
    return;
  }
  // The manager stores the callback that uses this pointer; a strong one would make the manager
  // keep itself alive.
  std::weak_ptr<PanoViewerManager> weak = viewerManager;
  const auto dropKey = viewerManager->E_OneShotOnReadyNoticeDropped.Add(std::move(cancelled));
  viewerManager->E_OneShonOnReadyToViewNewPano.Add([weak, dropKey, step = std::move(step)] {
    // Ready and dropped exclude each other: the cancel callback is removed before the step runs,
    // so a later drop cannot answer a request the step has already settled.
    if (auto m = weak.lock()) m->E_OneShotOnReadyNoticeDropped.Remove(dropKey);
    step();
  });
}

void PanoUnloadSteps::UnloadImageSpots(const std::vector<std::shared_ptr<::ImageSpot>>& spots,
                                       std::function<void()> then) {
  _afterSpots = std::move(then);
  _imageSpots.assign(spots.begin(), spots.end());
  UnloadNextImageSpot();
}

void PanoUnloadSteps::UnloadNextImageSpot() {
  // Skipped spots are passed over in this loop, and the method returns once a request is sent. For
  // spots [no texture, Loaded, Loaded], the first is skipped, the second is requested, and its
  // answer calls back in for the third.
  while (!_imageSpots.empty()) {
    auto spot = _imageSpots.front();
    _imageSpots.pop_front();
    auto picture = spot ? spot->Image : nullptr;
    // This test also keeps a missing picture away from Unload, which would throw.
    if (!picture || !picture->Texture() || picture->LoadingState != LoadingState::Loaded) continue;
    PanoPictureRequests::Unload(picture, [this, picture](bool success) {
      if (success) {
        picture->LoadingState = LoadingState::NotLoaded;
      } else {
        _allSpotsUnloaded = false;
      }
      UnloadNextImageSpot();
    });
    return;
  }
  auto then = std::move(_afterSpots);
  then();
}

void PanoUnloadSteps::UnloadVariants(const std::vector<std::shared_ptr<AnimationSpot>>& spots,
                                     std::function<void()> then) {
  _afterVariants = std::move(then);
  _variantsQueue.assign(spots.begin(), spots.end());
  UnloadNextVariant();
}

void PanoUnloadSteps::UnloadNextVariant() {
  if (_variantsQueue.empty()) {
    auto then = std::move(_afterVariants);
    then();
    return;
  }
  auto spot = _variantsQueue.front();
  _variantsQueue.pop_front();
  _framesQueue.assign(spot->Frames.begin(), spot->Frames.end());
  UnloadNextFrame();
}

void PanoUnloadSteps::UnloadNextFrame() {
  if (_framesQueue.empty()) {
    UnloadNextVariant();
    return;
  }
  AnimationFrame frame = _framesQueue.front();
  _framesQueue.pop_front();
  // Unlike image spots, frames are not filtered, so both eye pictures must be present: a null one
  // throws in Unload.
  PanoPictureRequests::Unload(frame.LeftEyeTexture, [this, right = frame.RightEyeTexture](bool) {
    PanoPictureRequests::Unload(right, [this](bool) { UnloadNextFrame(); });
  });
}

}  // namespace Varnok::Pano
