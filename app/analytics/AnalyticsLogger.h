#pragma once
// Named events for the platform analytics services, sent only with the user's consent.
// The desktop has no platform analytics service, so a consented event goes nowhere yet.
#include <string>

#include "engine/Json.h"

namespace Varnok {

class AnalyticsLogger {
 public:
  // `parameters`: a JSON object of parameter names to values.
  static void LogEvent(const std::string& name, const engine::json::Json& parameters);
};

}  // namespace Varnok
