#include "analytics/KafkaEvents.h"

#include "foundation/startup/BuildInfo.h"
#include "foundation/startup/GlobalInitializer.h"

namespace Varnok {

KafkaEvent::KafkaEvent(std::string eventName)
    : event_name(std::move(eventName)),
      device_guid(GlobalInitializer::DeviceGuid()),
      app_instance_id(GlobalInitializer::AppInstanceId()),
      session_guid(GlobalInitializer::AppSessionId()),
      bundle_id(BuildInfo::BundleIdentifier) {}

}  // namespace Varnok
