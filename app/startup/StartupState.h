#pragma once
// The start-up orchestrators' process-wide state (app entry, splash flows) and that of every
// library they drive: accounts, content, analytics, developer tools, UI and input.
namespace Varnok {
void ResetStartupState();
}  // namespace Varnok
