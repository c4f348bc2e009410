#pragma once
// Stand-ins for the phone's mobile analytics service and the engine's custom events. The
// desktop has neither service, so each keeps what it was sent (newest last) for whoever
// inspects the run; nothing leaves the process. Main thread only.
#include <string>
#include <variant>
#include <vector>

namespace engine::platform {

struct AnalyticsParameter {
  std::string name;
  std::variant<long long, double, std::string> value;
};

struct PlatformAnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

class PlatformAnalytics {
 public:
  // Kept only while collection is on (it starts off; the app switches it on with consent).
  static void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters = {});
  static const std::vector<PlatformAnalyticsEvent>& sent();
  static void SetAnalyticsCollectionEnabled(bool enabled);
  static bool AnalyticsCollectionEnabled();
  // The service's dependency check: whether its platform services are there. The desktop
  // stands for a phone that has them; tests set another answer.
  static bool CheckDependencies();
  static void SetDependenciesAvailable(bool available);
  // Events dropped, collection off, dependencies available.
  static void Reset();
};

struct EngineCustomEvent {
  std::string name;
  std::string parametersJson;  // the dictionary as sent, JSON text; empty: none
};

class EngineCustomEvents {
 public:
  static void Send(const std::string& name, const std::string& parametersJson = {});
  static const std::vector<EngineCustomEvent>& sent();
  static void Reset();
};

}  // namespace engine::platform
