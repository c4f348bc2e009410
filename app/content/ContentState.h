#pragma once
// The content subsystem's process-wide state (packages, branding, the portal's answers)
// and that of the accounts and records below it.
namespace Varnok {
void ResetContentState();
}  // namespace Varnok
