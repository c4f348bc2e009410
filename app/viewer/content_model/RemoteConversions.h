#pragma once
// Viewer records made from gallery-document records: the pano type of a pano record and
// the scene elements with their local files. Files are named by record ids, joined to the
// trusted folder through engine::paths::JoinOrThrow (a hostile id throws
// engine::paths::UnsafePathError).
#include <memory>
#include <string>

#include "viewer/content_model/ContentEnums.h"

class RemotePanoramic;
class RemoteWarp;
class RemoteMediaSpot;
class VideoSpotDTO;
class Warp;
class ImageSpot;
class VideoSpot;

namespace Varnok::Pano {

struct RemoteConversions {
  // The record's type text as a PanoType name (case ignored); with a depth-map entry
  // SphericalMonoStandard becomes SphericalMonoDepthmap and SphericalStereoStandard
  // SphericalStereoDepthmap; unknown text or Unknown gives SphericalMonoStandard.
  static PanoType PanoTypeOf(const RemotePanoramic& remotePanoramic);
  // Id, name, destination, position, landing angle, angle-set flag, destination type and
  // style; no destination pano.
  static std::shared_ptr<Warp> ToWarp(const RemoteWarp& remoteWarp);
  // Image = a local picture of contentDir + the spot's file id with its MIME type, 1 x 1.
  static std::shared_ptr<ImageSpot> ToImageSpot(const RemoteMediaSpot& remoteMediaSpot, const std::string& contentDir);
  // The video file record: a local file at filePath with the video entry's MIME type.
  static std::shared_ptr<VideoSpot> ToVideoSpot(const VideoSpotDTO& videoSpotDto, const std::string& filePath);
};

}  // namespace Varnok::Pano
