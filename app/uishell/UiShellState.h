#pragma once
namespace Varnok {
// The static state of the interface's upper library, and everything below it.
void ResetUiShellState();
}  // namespace Varnok
