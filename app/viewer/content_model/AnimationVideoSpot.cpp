/*
 * Builds the local video path of an overlay spot from its content folder and the record's video
 * entry.
 */
#include "viewer/content_model/AnimationVideoSpot.h"

#include "records/Remote/AnimationSpotDTO.h"
#include "engine/Paths.h"
#include "viewer/content_model/VideoData.h"

namespace Varnok::Pano {

AnimationVideoSpot::AnimationVideoSpot(const AnimationVideoSpotDTO& spotDto, const std::string& contentDir)
    : Id(spotDto.Id), Latitude(spotDto.Latitude), Longitude(spotDto.Longitude) {
  // Trimmed so that one separator is added back: "data", "data/" and "data\/" all give "data/".
  std::string folder = contentDir;
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  std::string path = engine::paths::JoinOrThrow(folder + "/", spotDto.Video.Id);
  // Added after the join, so the id is checked as the record gives it.
  if (spotDto.Video.Mime == "video/mp4") path += ".mp4";
  Video = std::make_shared<VideoData>(path, FileSource::Local, spotDto.Video.Mime);
}

}  // namespace Varnok::Pano
