#pragma once
// Clickable polygon spots over the pano. The outline's points and bounding box come from
// the gallery document; the spot's own longitude and latitude are its centre, computed from
// the bounding box on first read (after the view has set `Crosses180Deg`) and cached. The
// base record's Longitude and Latitude fields are not used for these spots.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/Remote/ViewerRefs.h"
#include "engine/Json.h"
#include "records/SceneObject/SceneElement.h"
#include "records/SceneObject/WarpDestinationType.h"

// One corner of an outline.
struct TransparentSpotPoint {
  std::string Name;
  int32_t Index = 0;
  float Longitude = 0;  // degrees
  float Latitude = 0;   // degrees

  static const engine::json::MemberTable<TransparentSpotPoint>& JsonTable();
};

class TransparentSpot : public SceneElement {
 public:
  TransparentSpot() = default;

  std::string Label;          // empty for none
  std::string Hyperlink;      // empty for none
  std::string DestinationId;  // empty for none
  WarpDestinationType DestinationType = WarpDestinationType::Undefined;  // only Pano and Video lead anywhere
  float LonMin = 0;
  float LonMax = 0;
  float LatMin = 0;
  float LatMax = 0;
  std::optional<std::vector<TransparentSpotPoint>> Points;  // drawing order
  bool Crosses180Deg = false;
  std::weak_ptr<Varnok::Pano::PanoramicContent> DestinationPano;  // filled by the constellation

  // The cached centre, computed first when empty.
  float Longitude();
  float Latitude();
  void SetLongitude(float value) { _centerLongitude = value; }
  void SetLatitude(float value) { _centerLatitude = value; }

  // Centre of the bounding box. Across the 180 degree meridian the negative bounds move
  // by 360 first and keep that, so computing again changes nothing. A centre above 180 is
  // kept as it is.
  void CalculateCenter();

  // Exact type tests, not subclass tests.
  bool IsDepthmapSpot() const;
  bool IsPublicSpot() const;

  static const engine::json::MemberTable<TransparentSpot>& JsonTable();

 private:
  std::optional<float> _centerLongitude;
  std::optional<float> _centerLatitude;
};

// A spot on a depth-map pano; the offsets and transition time drive the move into the
// destination.
class DepthmapTransparentSpot : public TransparentSpot {
 public:
  float OffsetX = 0;
  float OffsetY = 0;
  float OffsetZ = 0;
  float TransitionTime = 0;  // seconds
  float BlendTime = 0;
  std::string TweeningType;

  static const engine::json::MemberTable<DepthmapTransparentSpot>& JsonTable();
};

// A spot leading to a public space; a set landing angle overrides the destination's.
class TransparentPublicSpot : public TransparentSpot {
 public:
  std::optional<float> LandingAngle;

  static const engine::json::MemberTable<TransparentPublicSpot>& JsonTable();
};
