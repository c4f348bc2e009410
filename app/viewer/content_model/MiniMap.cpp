/*
 * Converts a floor-plan record into a picture, warps and info spots, and moves that picture's
 * texture in and out of memory. It also recognises the older kind of floor plan by its pano name.
 */
#include "viewer/content_model/MiniMap.h"

#include "records/Remote/RemoteMiniMap.h"
#include "records/Remote/RemotePanoramic.h"
#include "engine/Json.h"
#include "engine/Paths.h"
#include "foundation/requests/Process.h"
#include "viewer/TextureLoading/LoadPictureDataProcess.h"
#include "viewer/TextureLoading/TextureUnloader.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/PanoramicContent.h"
#include "viewer/content_model/RemoteConversions.h"

namespace Varnok::Pano {

MiniMap::MiniMap(const RemoteMiniMap& remoteMiniMap, const std::string& outputDir) {
  SetId(remoteMiniMap.Id);
  SetIsPredefined(false);
  Timestamp = remoteMiniMap.Content.Timestamp;
  // The warps' destination panoramics are resolved later, by Gallery::SetupMiniMap, which has the
  // list to search.
  for (auto& warp : Items(remoteMiniMap.Warps)) Warps.push_back(RemoteConversions::ToWarp(warp));
  for (auto& spot : Items(remoteMiniMap.InfoSpots)) InfoSpots.push_back(spot.ToInfoSpot());
  Image = std::make_shared<Picture>(engine::paths::JoinOrThrow(outputDir, remoteMiniMap.Content.Id), FileSource::Local,
                                    "image/jpeg", 1, 1);
}

// Without a picture there is nothing to load, and UnloadFromMemory skips the same case.
void MiniMap::LoadToMemory() {
  if (!Image) return;
  auto request = std::make_shared<LoadPictureDataRequest>(Image, false, true, false, engine::render::FilterMode::Bilinear, 1);
  RequestProcessor<LoadPictureDataRequest>::Instance().RunProcessFromRequest<LoadPictureDataProcess>(request);
}

void MiniMap::UnloadFromMemory() {
  if (Image) TextureUnloader::Instance()->UnloadPicture(Image, nullptr, true, false);
}

// The whole name must match, extension included: "FLOORPLAN.JPG" counts, "floorPlan" does not.
bool FloorPlan::IsPanoFloorPlan(const PanoramicContent& panoramic) {
  return engine::json::EqualsIgnoreCase(panoramic.Name(), IMAGE_NAME);
}

bool FloorPlan::IsPanoFloorPlan(const RemotePanoramic& remotePanoramic) {
  return engine::json::EqualsIgnoreCase(remotePanoramic.Name, IMAGE_NAME);
}

}  // namespace Varnok::Pano
