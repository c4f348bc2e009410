#pragma once
// Named events for the phone's mobile analytics service and the engine's analytics, sent
// only with the user's analytics consent. The mobile service also needs the platform
// services started (the dynamic-link controller) and play services; it gets each parameter
// typed from its text: a 64-bit integer, else a floating-point number, else text. The
// engine's analytics gets the dictionary unchanged. Main thread only.
#include <string>

#include "engine/Json.h"

namespace Varnok {

class AnalyticsLogger {
 public:
  static constexpr const char* VRMODE_ENABLED = "VRModeEnabled";
  static constexpr const char* VRMODE_DISABLED = "VRModeDisabled";

  // `parameters`: a JSON object of parameter names to values; null for none.
  static void LogEvent(const std::string& name, const engine::json::Json& parameters = nullptr);
};

}  // namespace Varnok
