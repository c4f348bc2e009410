#pragma once
// The viewer scene's developer tools' static state (load-time notices, the links to
// neighbours not built yet) and everything below them.
namespace Varnok {
void ResetDevToolsState();
}  // namespace Varnok
