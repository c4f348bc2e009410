/*
 * Turns portal records into the scene objects that PanoramicContent stores. Each conversion
 * returns a new object; image and video spots also get a Local file to load from, which is only
 * named here, not read.
 */
#include "viewer/content_model/RemoteConversions.h"

#include "records/Remote/RemoteMediaSpot.h"
#include "records/Remote/RemotePanoramic.h"
#include "records/Remote/RemoteWarp.h"
#include "records/Remote/VideoSpotDTO.h"
#include "engine/Paths.h"
#include "records/SceneObject/ImageSpot.h"
#include "records/SceneObject/VideoSpot.h"
#include "records/SceneObject/Warp.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/VideoData.h"

namespace Varnok::Pano {

PanoType RemoteConversions::PanoTypeOf(const RemotePanoramic& remotePanoramic) { return remotePanoramic.PanoType(); }

std::shared_ptr<Warp> RemoteConversions::ToWarp(const RemoteWarp& remoteWarp) {
  auto warp = std::make_shared<Warp>();
  warp->Id = remoteWarp.Id;
  warp->Name = remoteWarp.Name;
  // Only the id is carried over; PanoConstellation fills in DestinationPanoramic later.
  warp->DestinationId = remoteWarp.DestinationId;
  warp->Longitude = remoteWarp.Longitude;
  warp->Latitude = remoteWarp.Latitude;
  // A missing angle becomes 0, just like a real 0; IsAngleSet is copied separately.
  warp->LandingAngle = static_cast<float>(remoteWarp.LandingAngle().value_or(0));
  warp->IsAngleSet = remoteWarp.IsAngleSet;
  warp->WarpDestinationType = remoteWarp.WarpDestinationType;
  warp->Style = remoteWarp.Style;
  return warp;
}

std::shared_ptr<ImageSpot> RemoteConversions::ToImageSpot(const RemoteMediaSpot& remoteMediaSpot,
                                                          const std::string& contentDir) {
  auto spot = std::make_shared<ImageSpot>(remoteMediaSpot);
  // An unsafe content id throws here, and the unfinished spot is released with its pointer.
  spot->Image = std::make_shared<Picture>(engine::paths::JoinOrThrow(contentDir, remoteMediaSpot.Content.Id),
                                          FileSource::Local, remoteMediaSpot.Content.Mime, 1, 1);
  return spot;
}

std::shared_ptr<VideoSpot> RemoteConversions::ToVideoSpot(const VideoSpotDTO& videoSpotDto, const std::string& filePath) {
  auto spot = std::make_shared<VideoSpot>(videoSpotDto);
  // Uses filePath as given: the caller has already joined the id and added the extension.
  spot->_videoData = std::make_shared<VideoData>(filePath, FileSource::Local, videoSpotDto.Video.Mime);
  return spot;
}

}  // namespace Varnok::Pano
