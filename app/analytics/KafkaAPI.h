#pragma once
// The analytics record pipeline. Records are queued here; caching them in files and
// uploading them with consent arrive with the analytics subsystem.
#include <memory>
#include <vector>

#include "analytics/KafkaEvents.h"

namespace Varnok {

class KafkaAPI {
 public:
  static void LogEvent(std::shared_ptr<KafkaEvent> record) { queued_.push_back(std::move(record)); }
  static const std::vector<std::shared_ptr<KafkaEvent>>& Queued() { return queued_; }
  static void Clear() { queued_.clear(); }

 private:
  static inline std::vector<std::shared_ptr<KafkaEvent>> queued_;
};

}  // namespace Varnok
