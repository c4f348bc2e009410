#include "analytics/AnalyticsLogger.h"

namespace Varnok {

// Consent gates the send; with no platform service on the desktop there is nothing to send to.
void AnalyticsLogger::LogEvent(const std::string&, const engine::json::Json&) {}

}  // namespace Varnok
