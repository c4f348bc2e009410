/*
 * Puts the process-wide state back layer by layer, starting with the UI and content above
 * analytics.
 */
#include "analytics/AnalyticsState.h"

#include "analytics/AnalyticsConsentController.h"
#include "analytics/Heatmaps/HeatmapRecorder.h"
#include "analytics/Heatmaps/KafkaHeatmapAPI.h"
#include "analytics/HeadsetIdleStateWatcher.h"
#include "analytics/PerformanceWatchers.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "content/ContentState.h"
#include "ui/UiState.h"

namespace Varnok {

void ResetAnalyticsState() {
  ResetUiState();
  ResetContentState();
  AnalyticsConsentController::Reset();
  KafkaAPI::Clear();
  KafkaEvents::Reset();
  HeadsetIdleStateWatcher::Reset();
  // Blocks until the cache writes still on the thread pool are done, so none of them lands after
  // the reset.
  KafkaHeatmapAPI::Reset();
  HeatmapRecorder::Reset();
  FpsCounter::Reset();
  FPSAnalyticsReporter::Reset();
  StopwatchManager::Reset();
}

}  // namespace Varnok
