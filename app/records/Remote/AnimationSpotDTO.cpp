/*
 * Maps both kinds of animation spot to JSON through member tables and formats a video spot as
 * text. Each spot table starts from RemoteObject's, so the inherited entries come along with the
 * spot's own.
 */
#include "records/Remote/AnimationSpotDTO.h"

#include "records/Remote/NumberText.h"

using namespace engine::json;

// Each eye is a whole ContentInfo, so one frame names two separately versioned files.
const MemberTable<AnimationFrameDTO>& AnimationFrameDTO::JsonTable() {
  static const auto t = MemberTable<AnimationFrameDTO>(NullResets())
                            .Field("LeftEyeTexture", &AnimationFrameDTO::LeftEyeTexture)
                            .Field("RightEyeTexture", &AnimationFrameDTO::RightEyeTexture);
  return t;
}

const MemberTable<AnimationSpotDTO>& AnimationSpotDTO::JsonTable() {
  using R = AnimationSpotDTO;
  static const auto t = MemberTable<R>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Field("Latitude", &R::Latitude)
                            .Field("Longitude", &R::Longitude)
                            .Field("Frames", &R::Frames)
                            .Field("Autoplay", &R::Autoplay)
                            .Field("AnimationSpeed", &R::AnimationSpeed);
  return t;
}

// The id shown is the video file's, not the spot's own; the text ends without a line break.
std::string AnimationVideoSpotDTO::ToString() const {
  return "Id: [" + Video.Id + "]\nLat: [" + NumberText(Latitude) + "]\nLon: [" + NumberText(Longitude) +
         "]\nMime: [" + Video.Mime + "]";
}

// Unlike a frame animation, this spot carries a single Video and has no entries for autoplay or
// speed.
const MemberTable<AnimationVideoSpotDTO>& AnimationVideoSpotDTO::JsonTable() {
  using R = AnimationVideoSpotDTO;
  static const auto t = MemberTable<R>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Field("Latitude", &R::Latitude)
                            .Field("Longitude", &R::Longitude)
                            .Field("Video", &R::Video);
  return t;
}
