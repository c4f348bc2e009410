#include "analytics/AnalyticsState.h"

#include "analytics/AnalyticsConsentController.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "ui/UiState.h"

namespace Varnok {

void ResetAnalyticsState() {
  ResetUiState();
  AnalyticsConsentController::Reset();
  KafkaAPI::Clear();
  KafkaEvent::Reset();
}

}  // namespace Varnok
