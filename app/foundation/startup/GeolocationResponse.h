#pragma once
// The portal's answer to GET "/geolocation"; keys are the member names.
#include <string>

#include "engine/Json.h"

namespace Varnok {

struct GeolocationResponse {
  std::string Continent, CountryCode, ContinentName, CountryName, City, PostalCode, RegionCode, RegionName, TimeZone;
  float Lat = 0, Lon = 0;

  // "Continent: ..." and one line per member; the last line is "Lon " and the longitude.
  std::string ToString() const;
  static const engine::json::MemberTable<GeolocationResponse>& JsonTable();
};

}  // namespace Varnok
