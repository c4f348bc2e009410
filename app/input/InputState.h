#pragma once
// The input subsystem's process-wide state (input state, input module) and the foundation's.
namespace Varnok {
void ResetInputState();
}  // namespace Varnok
