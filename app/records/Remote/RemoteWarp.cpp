/*
 * Converts a warp between the portal's JSON and typed members. Plain keys go straight to fields,
 * while the destination type and the landing angle pass through setters that check the value and
 * throw FormatError on a bad one.
 */
#include "records/Remote/RemoteWarp.h"

#include "records/Remote/NumberText.h"

using namespace engine::json;

std::string RemoteWarp::DestinationType() const { return EnumName(WarpDestinationType); }

void RemoteWarp::SetDestinationType(const std::string& name) {
  if (name.empty()) {
    // The leading :: is needed because the member of the same name hides the enum inside the
    // class.
    WarpDestinationType = ::WarpDestinationType::Pano;
    return;
  }
  // Parsed into a local first, so an unknown name throws with the former type still in place.
  auto parsed = ParseEnum<::WarpDestinationType>(name, true);
  if (!parsed) throw FormatError("unknown WarpDestinationType");
  WarpDestinationType = *parsed;
}

std::string RemoteWarp::ToString() const {
  return "Name: " + Name + " Long(X): " + NumberText(Longitude) + " Lat(Y): " + NumberText(Latitude) +
         " Radius: 1 Size: 1 DestinatioId: " + DestinationId + " DestinationType: " + DestinationType();
}

void RemoteWarp::SetLandingAngle(std::optional<double> angle) {
  // The angle is used as a float: one that overflows it would turn the view to infinity.
  if (angle && !FitsFloat(*angle)) throw FormatError("LandingAngle out of range");
  // The getter returns 0 both for a given angle of 0 and for none; only IsAngleSet tells them
  // apart, so the two are set together, after the range check.
  IsAngleSet = angle.has_value();
  _landingAngle = angle.value_or(0);
}

const MemberTable<RemoteWarp>& RemoteWarp::JsonTable() {
  using R = RemoteWarp;
  static const auto t = MemberTable<R>(NullResets())
                            .Field("Id", &R::Id)
                            .Field("Name", &R::Name)
                            .Field("Longitude", &R::Longitude, NullSkipped())
                            .Field("Latitude", &R::Latitude, NullSkipped())
                            .Field("DestinationId", &R::DestinationId)
                            .Field("Style", &R::Style)
                            .Property("DestinationType", &R::DestinationType, &R::SetDestinationType)
                            .Property("LandingAngle", &R::LandingAngle, &R::SetLandingAngle);
  return t;
}
