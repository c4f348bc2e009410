#pragma once
// Spherical panos (types 1 and 2; 7 and 8 with depth maps disabled) in memory.
//
// Load: the pano picture (Images[0]) up to three times, then each image spot's picture,
// then the left and right eye pictures of every frame of every animation spot. The pano
// is IsLoading from Run, then Loaded or NotLoaded after each attempt; the answer succeeds
// exactly when it ends Loaded. Failed spot or frame pictures do not fail the load.
//
// Unload: when asynchronous, nothing happens until the viewer manager's ready notice. Then
// the pano picture is released (NotLoaded on success, Loaded on failure; left as it is
// when it has no texture), then the image spots, then the frames; the answer succeeds
// exactly when the pano ends NotLoaded. A dropped notice answers cancelled.
#include <memory>

#include "viewer/PanoLoading/PanoProcessSteps.h"

namespace Varnok::Pano {

class LoadSphericalPanoIntoMemoryProcess : public LoadPanoIntoMemoryProcess, PanoLoadSteps {
 public:
  void Run(std::shared_ptr<LoadPanoIntoMemoryRequest> request) override;

  std::shared_ptr<Varnok::Pano::Pano> pano;
  int32_t retry = 0;
  // False while a pano-picture request is outstanding.
  bool PluginSentResponse = false;

 private:
  void LoadPanoTexture();
  void OnPanoTextureLoaded(bool success);
  void OnAllVariantsLoaded();
};

class UnloadSphericalPanoFromMemoryProcess : public UnloadPanoFromMemoryProcess, PanoUnloadSteps {
 public:
  void Run(std::shared_ptr<UnloadPanoFromMemoryRequest> request) override;

  std::shared_ptr<Varnok::Pano::Pano> pano;

 private:
  void UnloadPanoTexture();
  void OnPanoTextureUnloaded();
  void OnAllVariantsUnloaded();
};

}  // namespace Varnok::Pano
