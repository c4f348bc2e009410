/*
 * Resets the viewer and analytics state first, then the statics of the voice assistant itself.
 */
#include "VoiceAssistant/VoiceAssistantState.h"

#include "analytics/AnalyticsState.h"
#include "VoiceAssistant/WhisperVoiceAssistant.h"
#include "viewer/ViewerState.h"

namespace Varnok {

void ResetVoiceAssistantState() {
  ResetViewerState();
  ResetAnalyticsState();
  WhisperVoiceAssistant::ResetStatics();
}

}  // namespace Varnok
