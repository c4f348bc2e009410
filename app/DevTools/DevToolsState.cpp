#include "DevTools/DevToolsState.h"

#include "DevMode/DevModeState.h"
#include "DevTools/EditorMockSettings.h"
#include "DevTools/LoadTimeNotifier.h"
#include "Networking/SessionsState.h"
#include "analytics/AnalyticsState.h"

namespace Varnok {

void ResetDevToolsState() {
  ResetDevModeState();
  ResetNetworkingSessionsState();
  ResetAnalyticsState();
  LoadTimeNotifier::Reset();
  EditorMockSettings::Reset();
}

}  // namespace Varnok
