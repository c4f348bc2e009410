/*
 * Maps the geolocation JSON onto the struct through one shared member table, and prints the same
 * members as labelled text. A member added to the struct has to be added to both functions to be
 * read and shown.
 */
#include "foundation/startup/GeolocationResponse.h"

#include <sstream>

namespace Varnok {

const engine::json::MemberTable<GeolocationResponse>& GeolocationResponse::JsonTable() {
  using G = GeolocationResponse;
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const auto t = engine::json::MemberTable<G>()
                            .Field("Continent", &G::Continent)
                            .Field("CountryCode", &G::CountryCode)
                            .Field("ContinentName", &G::ContinentName)
                            .Field("CountryName", &G::CountryName)
                            .Field("City", &G::City)
                            .Field("PostalCode", &G::PostalCode)
                            .Field("RegionCode", &G::RegionCode)
                            .Field("RegionName", &G::RegionName)
                            .Field("TimeZone", &G::TimeZone)
                            .Field("Lat", &G::Lat)
                            .Field("Lon", &G::Lon);
  return t;
}

std::string GeolocationResponse::ToString() const {
  std::ostringstream s;
  // Floats print with the stream's default six significant digits, so 123.45678 comes out as
  // 123.457. No line break follows the last value.
  s << "Continent: " << Continent << "\nCountryCode: " << CountryCode << "\nContinentName: " << ContinentName
    << "\nCountryName: " << CountryName << "\nCity: " << City << "\nPostalCode: " << PostalCode
    << "\nRegionCode: " << RegionCode << "\nRegionName: " << RegionName << "\nTimezone: " << TimeZone
    << "\nLat: " << Lat << "\nLon " << Lon;
  return s.str();
}

}  // namespace Varnok
