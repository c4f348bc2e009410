#pragma once
// A top-bottom stereo video drawn as an overlay on a pano.
#include <memory>
#include <string>

class AnimationVideoSpotDTO;

namespace Varnok::Pano {

class VideoData;

class AnimationVideoSpot {
 public:
  AnimationVideoSpot() = default;
  // Latitude and longitude of the record; Video = a local video file at contentDir
  // (trailing "\" and "/" trimmed) + "/" + the video entry's id, followed by ".mp4" when
  // its MIME type is exactly "video/mp4". A hostile id throws
  // engine::paths::UnsafePathError.
  AnimationVideoSpot(const AnimationVideoSpotDTO& spotDto, const std::string& contentDir);

  std::string Id;
  float Latitude = 0;
  float Longitude = 0;
  std::shared_ptr<VideoData> Video;
};

}  // namespace Varnok::Pano
