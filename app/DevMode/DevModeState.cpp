#include "DevMode/DevModeState.h"

#include "DevMode/DataInjectorReceiver.h"
#include "DevMode/DebugCredentials.h"
#include "DevMode/GyroTrackingSetupForTesting.h"
#include "DevMode/NetworkConnectionTester.h"
#include "foundation/FoundationState.h"

namespace Varnok {

void ResetDevModeState() {
  ResetFoundationState();
  DebugCredentials::Reset();
  NetworkConnectionTester::Stop();
  DataInjectorReceiver::StopListener();
  GyroTrackingSetupForTesting::ResetStatics();
}

}  // namespace Varnok
