#pragma once
// Analytics records. A record takes a snapshot of the common fields when it is built; so
// far the identifiers of the device, the data folder and the process session, and the
// bundle id. The remaining common fields and the other records arrive with the analytics
// subsystem.
#include <string>

namespace Varnok {

struct KafkaEvent {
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
  // A failure worth reporting: additional information "errorType: " + type + ", errorMsg: "
  // + message.
  struct ErrorReport : KafkaEvent {
    ErrorReport(std::string errorType, std::string errorMsg)
        : KafkaEvent("ErrorReport"),
          additional_info("errorType: " + errorType + ", errorMsg: " + errorMsg) {}
    std::string additional_info;
  };
};

}  // namespace Varnok
