#pragma once
// The shared-session machinery's process-wide state (connection states, the session
// manager, its content seam) and everything below it.
namespace Varnok {
void ResetNetworkingSessionsState();
}  // namespace Varnok
