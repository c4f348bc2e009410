#pragma once
// The portal client. So far it keeps the geolocation answer that the splash flow fetched,
// for later requests and the analytics records.
#include <optional>

#include "foundation/startup/GeolocationResponse.h"

namespace Varnok {

class PortalAPI {
 public:
  static void SetGeolocation(GeolocationResponse geolocation) { geolocation_ = std::move(geolocation); }
  // None until the splash flow stored an answer.
  static const std::optional<GeolocationResponse>& geolocation() { return geolocation_; }
  static void ClearGeolocation() { geolocation_.reset(); }

 private:
  static inline std::optional<GeolocationResponse> geolocation_;
};

}  // namespace Varnok
