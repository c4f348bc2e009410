#pragma once
// A gallery's floor plan: its picture and the warps and info spots on it. The gallery
// resolves the warps' destination panos among its panoramics (Gallery::SetupMiniMap).
#include <memory>
#include <string>
#include <vector>

#include "records/SceneObject/ImageSpot.h"
#include "records/SceneObject/InfoSpot.h"
#include "records/SceneObject/Warp.h"
#include "viewer/content_model/Content.h"

class RemoteMiniMap;
class RemotePanoramic;

namespace Varnok::Pano {

class Picture;
class PanoramicContent;

class MiniMap : public Content {
 public:
  // Id and timestamp (of the picture entry) from the record, not predefined; Image = a
  // local picture of outputDir + the picture entry's id, always "image/jpeg", 1 x 1; Warps
  // and InfoSpots converted (empty lists when the record has none). A hostile file id
  // throws engine::paths::UnsafePathError.
  MiniMap(const RemoteMiniMap& remoteMiniMap, const std::string& outputDir);

  std::shared_ptr<Picture> Image;
  std::vector<std::shared_ptr<Warp>> Warps;
  std::vector<std::shared_ptr<InfoSpot>> InfoSpots;
  std::vector<std::shared_ptr<ImageSpot>> ImageSpots;  // never filled

  void Dismiss() override {}
  // The picture's texture, loaded synchronously (mip maps, bilinear, anisotropic level 1,
  // no memory clean-up) when the floor-plan viewer is given this plan; released with memory
  // clean-up when the viewer's plan is replaced.
  void LoadToMemory();
  void UnloadFromMemory();
};

// The older floor plan: a gallery pano named "floorPlan.jpg".
struct FloorPlan {
  static constexpr const char* IMAGE_NAME = "floorPlan.jpg";
  // The name equals IMAGE_NAME ignoring case.
  static bool IsPanoFloorPlan(const PanoramicContent& panoramic);
  static bool IsPanoFloorPlan(const RemotePanoramic& remotePanoramic);
};

}  // namespace Varnok::Pano
