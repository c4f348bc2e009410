#pragma once
// The accounts' process-wide state (links, invites, sign-in events and flags) and that of
// the records and the UI below them.
namespace Varnok {
void ResetAccountsState();
}  // namespace Varnok
