/*
 * Clears the records' state first, then resets the networking service they sit on.
 */
#include "NetworkService/NetworkingState.h"

#include "NetworkService/NetworkService.h"
#include "records/Remote/RecordsState.h"

namespace Varnok {

void ResetNetworkingState() {
  ResetRecordsState();
  Networking::NetworkService::Reset();
}

}  // namespace Varnok
