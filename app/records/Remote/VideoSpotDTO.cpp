/*
 * Joins the keys of RemoteObject with those of a video spot in one shared table, built on first
 * use.
 */
#include "records/Remote/VideoSpotDTO.h"

using namespace engine::json;

const MemberTable<VideoSpotDTO>& VideoSpotDTO::JsonTable() {
  using R = VideoSpotDTO;
  // Icon carries no OmitNull: that option would drop the key for a spot without a custom icon.
  static const auto t = MemberTable<R>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Field("OrigId", &R::OrigId)
                            .Field("Longitude", &R::Longitude)
                            .Field("Latitude", &R::Latitude)
                            .Field("Icon", &R::Icon)
                            .Field("Video", &R::Video)
                            .Field("Autoplay", &R::Autoplay)
                            .Field("Loop", &R::Loop)
                            .Field("Controls", &R::Controls);
  return t;
}
