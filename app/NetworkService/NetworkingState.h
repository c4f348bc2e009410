#pragma once
// The shared-session service's process-wide state and the records' below it.
namespace Varnok {
void ResetNetworkingState();
}  // namespace Varnok
