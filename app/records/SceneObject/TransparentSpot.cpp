/*
 * Derives a spot's centre from its longitude and latitude bounds on first request and keeps it,
 * and supplies the JSON tables of the spot kinds and their points. The bounds and Crosses180Deg
 * must be filled in before the first call of Longitude() or Latitude(), since a kept centre is
 * returned without another look at them.
 */
#include "records/SceneObject/TransparentSpot.h"

#include <typeinfo>

using namespace engine::json;

float TransparentSpot::Longitude() {
  // CalculateCenter sets both centre values, so the dereference below has one to read.
  if (!_centerLongitude) CalculateCenter();
  return *_centerLongitude;
}

float TransparentSpot::Latitude() {
  if (!_centerLatitude) CalculateCenter();
  return *_centerLatitude;
}

void TransparentSpot::CalculateCenter() {
  // Across the 180 degree line a plain mean lands on the opposite side: 170 and -170 give 0.
  // Shifting the negative bound to 190 gives 180. The shifted bounds stay in the members, and the
  // centre can exceed 180: 170 and -150 give 190.
  if (Crosses180Deg) {
    if (LonMax < 0) LonMax += 360;
    if (LonMin < 0) LonMin += 360;
  }
  _centerLongitude = (LonMax + LonMin) * 0.5f;
  _centerLatitude = (LatMax + LatMin) * 0.5f;
}

// Compares the exact run-time type, so a class derived from DepthmapTransparentSpot would give
// false, unlike with dynamic_cast.
bool TransparentSpot::IsDepthmapSpot() const { return typeid(*this) == typeid(DepthmapTransparentSpot); }
bool TransparentSpot::IsPublicSpot() const { return typeid(*this) == typeid(TransparentPublicSpot); }

const MemberTable<TransparentSpotPoint>& TransparentSpotPoint::JsonTable() {
  using R = TransparentSpotPoint;
  static const auto t = MemberTable<R>(NullResets())
                            .Field("Name", &R::Name)
                            .Field("Index", &R::Index)
                            .Field("Longitude", &R::Longitude)
                            .Field("Latitude", &R::Latitude);
  return t;
}

const MemberTable<TransparentSpot>& TransparentSpot::JsonTable() {
  using R = TransparentSpot;
  // The centre has no key of its own, as it follows from the four bounds and Crosses180Deg.
  static const auto t =
      MemberTable<R>(NullResets())
          .Base(SceneElement::BaseJsonTable())
          .Field("Label", &R::Label)
          .Field("Hyperlink", &R::Hyperlink)
          .Field("DestinationId", &R::DestinationId)
          .Field("DestinationType", &R::DestinationType, NullSkipped() | OmitNull() | EnumNumber() | EnumIgnoreCase())
          .Field("LonMin", &R::LonMin)
          .Field("LonMax", &R::LonMax)
          .Field("LatMin", &R::LatMin)
          .Field("LatMax", &R::LatMax)
          .Field("Points", &R::Points, NullSkipped() | OmitNull())
          .Field("Crosses180Deg", &R::Crosses180Deg);
  return t;
}

const MemberTable<DepthmapTransparentSpot>& DepthmapTransparentSpot::JsonTable() {
  using R = DepthmapTransparentSpot;
  // Chained bases: this kind also carries the plain spot's keys and, through them, Id, Radius and
  // Size.
  static const auto t = MemberTable<R>(NullResets())
                            .Base(TransparentSpot::JsonTable())
                            .Field("OffsetX", &R::OffsetX)
                            .Field("OffsetY", &R::OffsetY)
                            .Field("OffsetZ", &R::OffsetZ)
                            .Field("TransitionTime", &R::TransitionTime)
                            .Field("BlendTime", &R::BlendTime)
                            .Field("TweeningType", &R::TweeningType);
  return t;
}

const MemberTable<TransparentPublicSpot>& TransparentPublicSpot::JsonTable() {
  static const auto t = MemberTable<TransparentPublicSpot>(NullResets())
                            .Base(TransparentSpot::JsonTable())
                            .Field("LandingAngle", &TransparentPublicSpot::LandingAngle);
  return t;
}
