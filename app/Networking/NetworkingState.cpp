/*
 * Resets the records state first, then the service's player, room and sent events.
 */
#include "Networking/NetworkingState.h"

#include "Networking/NetworkService.h"
#include "content/Remote/RecordsState.h"

namespace Varnok {

void ResetNetworkingState() {
  ResetRecordsState();
  Networking::NetworkService::Reset();
}

}  // namespace Varnok
