#pragma once
// The overlays' process-wide state (what they read of the viewer) and the records' below.
namespace Varnok {
void ResetOverlaysState();
}  // namespace Varnok
