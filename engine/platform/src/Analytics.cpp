/*
 * Keeps two in-memory lists of analytics events, the platform's and the engine's custom ones, to
 * be read back through the sent() methods. A platform event is kept only while collection is
 * enabled, and collection starts disabled; custom events ignore that switch. The dependency flag
 * is only reported back and does not gate logging.
 */
#include "engine/platform/Analytics.h"

namespace engine::platform {

namespace {
// Kept bounded: a long run sends a few events a minute.
constexpr size_t kKept = 1000;
std::vector<PlatformAnalyticsEvent>& Platform() {
  static std::vector<PlatformAnalyticsEvent> v;
  return v;
}
std::vector<EngineCustomEvent>& Custom() {
  static std::vector<EngineCustomEvent> v;
  return v;
}
template <class V, class E>
void Keep(V& v, E e) {
  // Drops the oldest entry at the limit: the 1001st event leaves events 2 to 1001. Both the erase
  // and the push can invalidate references into the list.
  if (v.size() >= kKept) v.erase(v.begin());
  v.push_back(std::move(e));
}
bool g_collecting = false;
bool g_dependencies = true;
}  // namespace

void PlatformAnalytics::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
  if (g_collecting) Keep(Platform(), PlatformAnalyticsEvent{name, std::move(parameters)});
}
const std::vector<PlatformAnalyticsEvent>& PlatformAnalytics::sent() { return Platform(); }
void PlatformAnalytics::SetAnalyticsCollectionEnabled(bool enabled) { g_collecting = enabled; }
bool PlatformAnalytics::AnalyticsCollectionEnabled() { return g_collecting; }
bool PlatformAnalytics::CheckDependencies() { return g_dependencies; }
void PlatformAnalytics::SetDependenciesAvailable(bool available) { g_dependencies = available; }
// Custom events have their own Reset and survive this one.
void PlatformAnalytics::Reset() {
  Platform().clear();
  g_collecting = false;
  g_dependencies = true;
}

void EngineCustomEvents::Send(const std::string& name, const std::string& parametersJson) {
  Keep(Custom(), EngineCustomEvent{name, parametersJson});
}
const std::vector<EngineCustomEvent>& EngineCustomEvents::sent() { return Custom(); }
void EngineCustomEvents::Reset() { Custom().clear(); }

}  // namespace engine::platform
