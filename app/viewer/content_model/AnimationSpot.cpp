/*
 * Turns an animation record into frames of local pictures, one folder per spot and one file per
 * eye. The spot's constructor builds the folder path and each frame joins its file ids to it.
 */
#include "viewer/content_model/AnimationSpot.h"

#include "records/Remote/AnimationSpotDTO.h"
#include "engine/Paths.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

static std::shared_ptr<Picture> EyePicture(const ContentInfo& file, const std::string& framesFolder) {
  return std::make_shared<Picture>(engine::paths::JoinOrThrow(framesFolder, file.Id), FileSource::Local, file.Mime, 1, 1);
}

AnimationFrame::AnimationFrame(const AnimationFrameDTO& frame, const std::string& framesFolder)
    : LeftEyeTexture(EyePicture(frame.LeftEyeTexture, framesFolder)),
      RightEyeTexture(EyePicture(frame.RightEyeTexture, framesFolder)) {}

AnimationSpot::AnimationSpot(const AnimationSpotDTO& dto, const std::string& contentDir)
    : Latitude(dto.Latitude), Longitude(dto.Longitude), Autoplay(dto.Autoplay), AnimationSpeed(dto.AnimationSpeed) {
  // The trailing slash makes this a folder prefix for the file ids: "c/" with id "a7" gives
  // "c/a7/", and eye file "f1" becomes "c/a7/f1".
  const std::string framesFolder = engine::paths::JoinOrThrow(contentDir, dto.Id) + "/";
  for (auto& frame : Items(dto.Frames)) Frames.emplace_back(frame, framesFolder);
}

}  // namespace Varnok::Pano
