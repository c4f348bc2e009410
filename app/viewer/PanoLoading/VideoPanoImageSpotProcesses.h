#pragma once
// The image spots of a video pano in memory (a video pano has no picture of its own).
// Load: each spot's picture in list order, Loaded on success; the answer reports whether
// every one loaded, and comes within Run when there are no spots. Release: starts at once
// whatever IsOperationAsync says; spots with nothing to release are skipped; the answer
// reports whether every release succeeded.
#include <memory>

#include "viewer/PanoLoading/PanoProcessSteps.h"

namespace Varnok::Pano {

class LoadVideoPanoImageSpotsProcess : public LoadPanoIntoMemoryProcess, PanoLoadSteps {
 public:
  void Run(std::shared_ptr<LoadPanoIntoMemoryRequest> request) override;

  std::shared_ptr<Varnok::Pano::VideoPano> vpano;
};

class UnloadPanoImageSpotsProcess : public UnloadPanoFromMemoryProcess, PanoUnloadSteps {
 public:
  void Run(std::shared_ptr<UnloadPanoFromMemoryRequest> request) override;

  std::shared_ptr<Varnok::Pano::VideoPano> vpano;
};

}  // namespace Varnok::Pano
