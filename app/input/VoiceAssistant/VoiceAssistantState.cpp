/*
 * Resets the viewer's state, then the analytics state, and last the voice assistant's own static
 * members.
 */
#include "input/VoiceAssistant/VoiceAssistantState.h"

#include "analytics/AnalyticsState.h"
#include "input/VoiceAssistant/WhisperVoiceAssistant.h"
#include "viewer/ViewerState.h"

namespace Varnok {

void ResetVoiceAssistantState() {
  ResetViewerState();
  ResetAnalyticsState();
  WhisperVoiceAssistant::ResetStatics();
}

}  // namespace Varnok
