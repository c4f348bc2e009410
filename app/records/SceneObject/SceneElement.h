#pragma once
// Base of everything placed on the inside of the pano sphere: a position in degrees
// (longitude 0 along +z, 90 along +x; latitude positive upwards), a distance from the
// centre, a size multiplier and the portal id. Plain record, owned by the content record
// that lists it; views hold it by reference only.
#include <glm/glm.hpp>
#include <string>

#include "engine/Json.h"

class SceneElement {
 public:
  static constexpr float BaseRadius = 2.3f;  // radius of natural size

  SceneElement() = default;
  virtual ~SceneElement() = default;

  float Longitude = 0;
  float Latitude = 0;
  float Radius = BaseRadius;
  float Size = 1;
  std::string Id;

  // Computed on every read from Longitude, Latitude and Radius.
  glm::vec3 Position() const;
  // (Longitude, Latitude, Radius).
  glm::vec3 CylindricalCoordinates() const { return {Longitude, Latitude, Radius}; }
  void SetCylindricalCoordinates(const glm::vec3& coordinates);
  float RadiusRatio() const { return Radius / BaseRadius; }
  // The factor every view multiplies its template's scale by: Size x 1.056 at the base radius.
  float GetScaleFactor() const;

  // The base keys that the gallery document carries for transparent spots ("Id", "Radius",
  // "Size"; "RadiusRatio" written only), for use with MemberTable::Base. Not named
  // JsonTable: other kinds have JSON forms of their own and must not inherit this one.
  static const engine::json::MemberTable<SceneElement>& BaseJsonTable();
};
