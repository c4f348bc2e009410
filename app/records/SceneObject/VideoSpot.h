#pragma once
// A video spot: a video file played on the pano.
#include <memory>
#include <string>

#include "records/Remote/ViewerRefs.h"
#include "records/SceneObject/SceneElement.h"

class VideoSpotDTO;

class VideoSpot : public SceneElement {
 public:
  // Id, position, video id and the three switches from the record; no video file yet.
  explicit VideoSpot(const VideoSpotDTO& spot);

  std::string ContentId;  // id of the video file
  bool Autoplay = false;
  bool Loop = false;
  bool Controls = false;
  std::shared_ptr<Varnok::Pano::VideoData> _videoData;
};
