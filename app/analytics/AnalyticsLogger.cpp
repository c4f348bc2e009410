/*
 * Checks consent once for both destinations, then sends the event as typed parameters to the
 * phone's service if it can run, and as one JSON text to the engine's analytics.
 */
#include "analytics/AnalyticsLogger.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "accounts/links/DynamicLinkInvitesController.h"
#include "analytics/AnalyticsConsentController.h"
#include "engine/platform/Analytics.h"
#include "foundation/android/PlayServicesChecker.h"

namespace Varnok {

namespace {

std::string TextOf(const engine::json::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "null";
  return value.dump();
}

// "12" becomes the integer 12; "12.5" stops from_chars at the dot and becomes 12.5; "12abc" stays
// text. An integer too large for 64 bits fails the first parse and goes on as a floating-point
// number.
engine::platform::AnalyticsParameter Typed(const std::string& name, const std::string& text) {
  long long integer = 0;
  const char* end = text.data() + text.size();
  if (!text.empty()) {
    auto [p, ec] = std::from_chars(text.data(), end, integer);
    if (ec == std::errc() && p == end) return {name, integer};
    char* stop = nullptr;
    const double real = std::strtod(text.c_str(), &stop);
    // strtod skips leading blanks, so without the isspace test " 5" would become a number.
    if (stop == text.c_str() + text.size() && !std::isspace(static_cast<unsigned char>(text[0])))
      return {name, real};
  }
  return {name, text};
}

}  // namespace

void AnalyticsLogger::LogEvent(const std::string& name, const engine::json::Json& parameters) {
  if (!AnalyticsConsentController::WasConsentGranted()) return;
  // Anything but an object, an array included, counts as no parameters.
  const bool hasParameters = parameters.is_object();
  if (DynamicLinkInvitesController::Initialized && PlayServicesChecker::ArePlayServicesAvailable()) {
    std::vector<engine::platform::AnalyticsParameter> typed;
    if (hasParameters)
      for (auto it = parameters.begin(); it != parameters.end(); ++it) typed.push_back(Typed(it.key(), TextOf(it.value())));
    engine::platform::PlatformAnalytics::LogEvent(name, std::move(typed));
  }
  engine::platform::EngineCustomEvents::Send(name, hasParameters ? parameters.dump() : std::string());
}

}  // namespace Varnok
