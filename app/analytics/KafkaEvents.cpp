#include "analytics/KafkaEvents.h"

#include "foundation/startup/BuildInfo.h"

namespace Varnok {
namespace {

KafkaEvent::IdentitySource& Identity() {
  static KafkaEvent::IdentitySource source;
  return source;
}

std::string Read(const std::function<std::string()>& f) { return f ? f() : std::string(); }

}  // namespace

void KafkaEvent::SetIdentitySource(IdentitySource source) { Identity() = std::move(source); }

KafkaEvent::KafkaEvent(std::string eventName)
    : event_name(std::move(eventName)),
      device_guid(Read(Identity().DeviceGuid)),
      app_instance_id(Read(Identity().AppInstanceId)),
      session_guid(Read(Identity().AppSessionId)),
      bundle_id(BuildInfo::BundleIdentifier) {}

}  // namespace Varnok
