#pragma once
// The UI's process-wide state (the HUD's open flag, the toasts' queues, the exit fader) and
// the foundation's below it.
namespace Varnok {
void ResetUiState();
}  // namespace Varnok
