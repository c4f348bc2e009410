#pragma once
// A warp on a pano or on the floor plan, as the portal sends it (not a RemoteObject).
// "DestinationType" is the member name of `WarpDestinationType`, read ignoring case (empty
// means Pano, an unknown name fails the document). "LandingAngle" given and not null sets
// the angle and `IsAngleSet`; null or none clears both.
#include <optional>
#include <string>

#include "engine/Json.h"
#include "records/SceneObject/WarpDestinationType.h"

class RemoteWarp {
 public:
  std::string Id;
  std::string Name;
  float Longitude = 0;  // degrees
  float Latitude = 0;   // degrees
  std::string DestinationId;
  std::string Style;
  ::WarpDestinationType WarpDestinationType = ::WarpDestinationType::Pano;
  bool IsAngleSet = false;  // not in the document

  std::string DestinationType() const;
  void SetDestinationType(const std::string& name);  // throws engine::json::FormatError
  // Always the stored angle (0 when none was given).
  std::optional<double> LandingAngle() const { return _landingAngle; }
  void SetLandingAngle(std::optional<double> angle);

  // The portal gives no radius or size: both read 1.
  std::string ToString() const;

  static const engine::json::MemberTable<RemoteWarp>& JsonTable();

 private:
  double _landingAngle = 0;
};
