#pragma once
// Analytics records. A record takes a snapshot of the common fields when it is built; so
// far the identifiers of the device, the data folder and the process session, and the
// bundle id. The remaining common fields and the other records arrive with the analytics
// subsystem.
#include <functional>
#include <string>

namespace Varnok {

struct KafkaEvent {
  // The app's identifiers belong to the app entry above analytics; it fills these in at
  // start (GlobalInitializer::ConnectAnalytics). An unset one reads empty.
  struct IdentitySource {
    std::function<std::string()> DeviceGuid;
    std::function<std::string()> AppInstanceId;
    std::function<std::string()> AppSessionId;
  };
  static void SetIdentitySource(IdentitySource source);
  static void Reset() { SetIdentitySource({}); }

  explicit KafkaEvent(std::string eventName);
  virtual ~KafkaEvent() = default;
  std::string event_name;
  std::string device_guid;
  std::string app_instance_id;
  std::string session_guid;
  std::string bundle_id;
};

struct KafkaEvents {
  struct AppStart : KafkaEvent {
    AppStart() : KafkaEvent("AppStart") {}
  };
};

}  // namespace Varnok
