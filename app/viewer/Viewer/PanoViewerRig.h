#pragma once
// Scene data of the pano viewers: the viewer objects with their sub-viewers, one renderer
// per eye (inside-out spheres, the cube, the depth-map sphere pairs) on the eye layers,
// the overlays, the animation video spot player and the viewer manager, with the
// references set. Built inactive and activated at the end, so that every creation hook
// sees its references. Eye cameras belong to the camera rig (CameraRig, on the player);
// AddEyeCameras makes a plain pair without a rig (tests, benchmarks).
#include <memory>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace Varnok {
class CameraController;
}

namespace Varnok::Pano {

class SubViewer;
class PanoViewerManager;
class SphericalViewer;
class VstripViewer;
class DepthmapViewer2D;
class DepthmapViewer;
class AnimationVideoSpotPlayer;

struct PanoViewerRig {
  static constexpr int LeftEyeLayer = 8;
  static constexpr int RightEyeLayer = 9;
  static constexpr float SphereRadius = 100.0f;
  static constexpr float CubeHalfSize = 50.0f;

  std::shared_ptr<engine::Object> root;
  // The player object: moved by depth-map changes; eye cameras go under it.
  std::shared_ptr<engine::Object> player;
  std::shared_ptr<PanoViewerManager> manager;
  std::shared_ptr<SphericalViewer> spherical;
  std::shared_ptr<VstripViewer> vstrip;
  std::shared_ptr<DepthmapViewer2D> depthmap;
  // Not mapped to any pano type.
  std::shared_ptr<DepthmapViewer> depthmap3D;
  std::shared_ptr<AnimationVideoSpotPlayer> videoSpotPlayer;
  std::vector<std::shared_ptr<engine::render::Mesh>> meshes;
  std::vector<std::shared_ptr<SubViewer>> subViewers;

  // The camera rig that turns the view to landing angles, for every sub-viewer.
  void SetCameraController(const std::shared_ptr<CameraController>& controller);

  static PanoViewerRig Build();
  // Left eye sees layer 0 and LeftEyeLayer, right eye layer 0 and RightEyeLayer.
  static std::pair<std::shared_ptr<engine::render::Camera>, std::shared_ptr<engine::render::Camera>> AddEyeCameras(
      const std::shared_ptr<engine::Object>& parent);
  // Releases the meshes' GPU copies (call before the renderer shuts down).
  void DestroyMeshes();
};

}  // namespace Varnok::Pano
