#pragma once
// The voice assistant's process-wide state and that of every library below it.
namespace Varnok {
void ResetVoiceAssistantState();
}  // namespace Varnok
