#pragma once
// The foundation's process-wide state (folders, settings, singletons' slots, flags) back at
// its start-up values; every higher library's reset calls this. Main thread only.
namespace Varnok {
void ResetFoundationState();
}  // namespace Varnok
