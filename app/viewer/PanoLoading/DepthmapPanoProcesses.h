#pragma once
// Panos with a depth map (types 7 and 8, depth maps enabled) in memory.
//
// Load (DepthmapPanoLoader): the depth picture (Depthmaps[0]), then the colour picture
// (Images[0]), once each; the pano's state follows the last of the two, so a failed depth
// picture does not fail the load. Then image spots and animation frames as the spherical
// load does.
//
// Unload (DepthmapPanoUnloader): at the viewer's ready notice when asynchronous (a dropped
// notice answers cancelled). When the colour picture has a texture, the textures of the
// depth pictures, then of the colour pictures, are released at once through the texture
// plug-in (which frees the native GPU textures), without picture requests; pictures from
// the app's resources are left alone, the colour one still counting as released. An error
// while releasing leaves the pano Loaded. Then image spots and frames as the spherical
// release does; the answer succeeds exactly when the pano ends NotLoaded.
#include <memory>

#include "viewer/PanoLoading/PanoProcessSteps.h"

namespace Varnok::Pano {

class DepthmapPanoLoader : public LoadPanoIntoMemoryProcess, PanoLoadSteps {
 public:
  void Run(std::shared_ptr<LoadPanoIntoMemoryRequest> request) override;

  std::shared_ptr<Varnok::Pano::Pano> pano;

 private:
  void LoadDepthmapTextureViaPlugin();
  void OnDepthmapTextureLoaded(bool success);
  void LoadPanoTextureViaPlugin();
  void OnPanoTextureLoaded(bool success);
  void OnAllVariantsLoaded();
};

class DepthmapPanoUnloader : public UnloadPanoFromMemoryProcess, PanoUnloadSteps {
 public:
  void Run(std::shared_ptr<UnloadPanoFromMemoryRequest> request) override;

  std::shared_ptr<Varnok::Pano::Pano> pano;

 private:
  void UnloadPanoTexture();
  void RunUnloadDepthTextureRequest();
  void RunUnloadPanoTextureRequest();
  void UnloadSpotsAndVariants();
  void OnAllVariantsUnloaded();
};

}  // namespace Varnok::Pano
