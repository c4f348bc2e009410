#pragma once
// Cube-strip panos (types 5 and 6) in memory: as the spherical processes, except that the
// strip picture (one texture per tile) is tried once, a failed image-spot picture ends
// NotLoaded, and animation spots are neither loaded nor released.
#include <memory>

#include "viewer/PanoLoading/PanoProcessSteps.h"

namespace Varnok::Pano {

class LoadVstripPanoIntoMemoryProcess : public LoadPanoIntoMemoryProcess, PanoLoadSteps {
 public:
  void Run(std::shared_ptr<LoadPanoIntoMemoryRequest> request) override;

  std::shared_ptr<Varnok::Pano::Pano> pano;

 private:
  void OnPanoTextureLoaded(bool success);
  void OnAllImageSpotsLoaded();
};

class UnloadVstripPanoFromMemoryProcess : public UnloadPanoFromMemoryProcess, PanoUnloadSteps {
 public:
  void Run(std::shared_ptr<UnloadPanoFromMemoryRequest> request) override;

  std::shared_ptr<Varnok::Pano::Pano> pano;

 private:
  void UnloadPanoTexture();
  void OnAllImageSpotsUnloaded();
};

}  // namespace Varnok::Pano
