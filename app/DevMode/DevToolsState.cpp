#include "DevMode/DevToolsState.h"

#include "DevMode/DevModeState.h"
#include "DevMode/DevToolsLink.h"
#include "DevMode/LoadTimeNotifier.h"
#include "Networking/SessionsState.h"
#include "analytics/AnalyticsState.h"

namespace Varnok {

void ResetDevToolsState() {
  ResetDevModeState();
  ResetNetworkingSessionsState();
  ResetAnalyticsState();
  LoadTimeNotifier::Reset();
  DevToolsLink::Reset();
}

}  // namespace Varnok
