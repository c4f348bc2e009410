/*
 * Maps a pano's JSON to its record and checks the values that need it. Most keys fill a member
 * directly, while ContentId, Timestamp, FadeStyle and LandingAngle go through setters that forward
 * into Content or can reject the value. A rejected value throws FormatError.
 */
#include "records/Remote/RemotePanoramic.h"

using namespace engine::json;

void RemotePanoramic::SetFadeStyle(const std::string& name) {
  // An empty name ends in the same throw as an unknown one, unlike RemoteMediaSpot::SetType, which
  // accepts it. PanoFadeStyle changes only after a successful parse.
  auto parsed = name.empty() ? std::nullopt : ParseEnum<::FadeStyle>(name, false);
  if (!parsed) throw FormatError("unknown FadeStyle");
  PanoFadeStyle = *parsed;
}

void RemotePanoramic::SetLandingAngle(std::optional<double> angle) {
  // The angle is used as a float: one that overflows it would turn the view to infinity.
  if (angle && !FitsFloat(*angle)) throw FormatError("LandingAngle out of range");
  // No angle clears the flag and stores 0, whereas an angle of 0 sets the flag. The flag is what
  // tells the two apart.
  IsAngleSet = angle.has_value();
  PanoLandingAngle = static_cast<float>(angle.value_or(0));
}

bool RemotePanoramic::IsInvalid() const {
  // Only the main file's MIME type counts, so "IMAGE/PNG" passes and "video/mp4" is reported as
  // invalid.
  return !EqualsIgnoreCase(Content.Mime, "image/jpg") && !EqualsIgnoreCase(Content.Mime, "image/jpeg") &&
         !EqualsIgnoreCase(Content.Mime, "image/png");
}

const MemberTable<RemotePanoramic>& RemotePanoramic::JsonTable() {
  using R = RemotePanoramic;
  // A null in the input leaves the member as it was, and a null member is left out on writing.
  // LandingAngle() never returns null, so that key is still written.
  const Options skipOmit = NullSkipped() | OmitNull();
  static const auto t = MemberTable<R>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Field("ThumbnailId", &R::ThumbnailId)
                            .Field("ThumbnailTimestamp", &R::ThumbnailTimestamp)
                            .Field("Size", &R::Size, skipOmit)
                            .Field("Type", &R::Type)
                            .Field("Content", &R::Content)
                            .Property("ContentId", &R::ContentId, &R::SetContentId)
                            .Property("Timestamp", &R::Timestamp, &R::SetTimestamp)
                            .Field("Depthmap", &R::Depthmap, skipOmit)
                            .Property("FadeStyle", &R::FadeStyle, &R::SetFadeStyle)
                            .Field("Bgm", &R::Bgm)
                            .Field("Warps", &R::Warps)
                            .Field("InfoSpots", &R::InfoSpots)
                            .Field("MediaSpots", &R::MediaSpots)
                            .Field("VideoSpots", &R::VideoSpots)
                            .Field("AnimationSpots", &R::AnimationSpots)
                            .Field("AnimationVideoSpots", &R::AnimationVideoSpots)
                            .Field("BoundingBoxes", &R::BoundingBoxes)
                            .Field("TransparentSpots", &R::TransparentSpots)
                            .Field("DepthmapTransparentSpots", &R::DepthmapTransparentSpots)
                            .Field("TransparentPublicSpots", &R::TransparentPublicSpots)
                            .Property("LandingAngle", &R::LandingAngle, &R::SetLandingAngle, skipOmit)
                            .Field("IsAngleSet", &R::IsAngleSet)
                            .Field("Settings", &R::Settings, skipOmit)
                            .Computed("IsInvalid", &R::IsInvalid);
  return t;
}
