#pragma once
// The developer tools' process-wide state (gateway override, probe, listener) and the
// foundation's.
namespace Varnok {
void ResetDevModeState();
}  // namespace Varnok
