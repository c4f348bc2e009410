#pragma once
// The steps the pano load and unload processes share. Each process is a chain: one picture
// request at a time, each step going on in the answer of the previous request, work items
// in list order; a failed item is recorded and the chain goes on. A process answers once,
// at the end of its chain.
//
// Picture requests: loads with the pano request's IsOperationAsync, memory clean-up after,
// mip maps, filter and anisotropy from the developer settings read at each request;
// releases synchronous without clean-up. A picture request that answers within its call
// continues the chain within that call.
//
// A process is kept by its RequestProcessor from Run until it reports its end, which is
// what keeps the callbacks below (bound to the process) valid. Main thread only.
#include <deque>
#include <functional>
#include <memory>

#include "viewer/PanoLoading/PanoMemoryRequests.h"
#include "viewer/content_model/AnimationSpot.h"
#include "viewer/content_model/Picture.h"

class ImageSpot;

namespace Varnok::Pano {

struct PanoPictureRequests {
  // Loads the picture; onAnswer(success) runs once, from the picture request's answer.
  // A missing picture throws std::invalid_argument (so does Unload).
  static void Load(const std::shared_ptr<Picture>& picture, bool isOperationAsync, std::function<void(bool)> onAnswer);
  // Releases the picture's textures; onAnswer(success).
  static void Unload(const std::shared_ptr<Picture>& picture, std::function<void(bool)> onAnswer);
};

// Image spots and animation frames of a load.
class PanoLoadSteps {
 protected:
  // Each spot's Image in list order: Loaded on success; on failure _allImageSpotsLoaded is
  // cleared and the picture is set NotLoaded when failedSpotsNotLoaded, else left as it was.
  void LoadImageSpots(const std::vector<std::shared_ptr<::ImageSpot>>& spots, bool isAsync, bool failedSpotsNotLoaded,
                      std::function<void()> then);
  // Every frame of every animation spot: left eye, then right eye, whatever the outcome.
  void LoadVariants(const std::vector<std::shared_ptr<AnimationSpot>>& spots, bool isAsync, std::function<void()> then);

  std::deque<std::shared_ptr<::ImageSpot>> _imageSpotsQueue;
  std::deque<std::shared_ptr<AnimationSpot>> _variantsQueue;
  std::deque<AnimationFrame> _framesQueue;
  bool _allImageSpotsLoaded = true;

 private:
  void LoadNextImageSpot();
  void LoadNextVariant();
  void LoadNextFrame();

  bool _isAsync = false;
  bool _failedSpotsNotLoaded = false;
  std::function<void()> _afterSpots, _afterVariants;
};

// Image spots and animation frames of a release, and the wait for the viewer.
class PanoUnloadSteps {
 protected:
  // Runs `step` at the scene viewer manager's next ready notice; when that notice is
  // dropped, runs `cancelled` instead. Without a viewer manager in the scene nothing will
  // report ready, so `step` runs at once.
  void WaitForViewerReady(std::function<void()> step, std::function<void()> cancelled);
  // Skips spots whose picture is missing, has no texture or is not Loaded; releases the
  // others: NotLoaded on success, _allSpotsUnloaded cleared on failure.
  void UnloadImageSpots(const std::vector<std::shared_ptr<::ImageSpot>>& spots, std::function<void()> then);
  // Every frame: left eye, then right eye; no state test, no state change.
  void UnloadVariants(const std::vector<std::shared_ptr<AnimationSpot>>& spots, std::function<void()> then);

  bool _allSpotsUnloaded = true;
  std::deque<std::shared_ptr<AnimationSpot>> _variantsQueue;
  std::deque<std::shared_ptr<::ImageSpot>> _imageSpots;
  std::deque<AnimationFrame> _framesQueue;

 private:
  void UnloadNextImageSpot();
  void UnloadNextVariant();
  void UnloadNextFrame();

  std::function<void()> _afterSpots, _afterVariants;
};

// Answers a load request with TResponse, then reports the end of the process.
template <class TResponse, class TProcess>
void AnswerLoad(TProcess& process, const std::shared_ptr<LoadPanoIntoMemoryRequest>& request, bool success) {
  request->Resolve(std::make_shared<TResponse>(request, success, "", 0));
  process.OnProcessFinished();
}

template <class TResponse, class TProcess>
void AnswerUnload(TProcess& process, const std::shared_ptr<UnloadPanoFromMemoryRequest>& request, bool success,
                  bool cancelled = false) {
  auto response = std::make_shared<TResponse>(request, success && !cancelled, "", 0);
  response->IsCancelled = cancelled;
  request->Resolve(response);
  process.OnProcessFinished();
}

// The request as the process's own type; another type throws InvalidCastError.
template <class TRequest, class TBase>
std::shared_ptr<TRequest> OwnRequest(const std::shared_ptr<TBase>& request) {
  auto own = std::dynamic_pointer_cast<TRequest>(request);
  if (!own) throw InvalidCastError();
  return own;
}

}  // namespace Varnok::Pano
