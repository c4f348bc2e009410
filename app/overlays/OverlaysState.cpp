/*
 * Resets the records' state, then sets three static members of TestOverlayLink to null so that no
 * earlier value stays behind.
 */
#include "overlays/OverlaysState.h"

#include "records/Remote/RecordsState.h"
#include "overlays/Animation/TestOverlayLink.h"

namespace Varnok {

void ResetOverlaysState() {
  ResetRecordsState();
  TestOverlayLink::PreparedFrame = nullptr;
  TestOverlayLink::ActivePlayerFrameCount = nullptr;
  TestOverlayLink::SelectedStillPanoSize = nullptr;
}

}  // namespace Varnok
