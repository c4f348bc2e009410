#pragma once
// The cloud-drive source's process-wide state (the drive addresses and the injected clock)
// and everything below it.
namespace Varnok {
void ResetGoogleDriveState();
}  // namespace Varnok
