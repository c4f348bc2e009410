/*
 * Resets the viewer state first, then the drive client's own static state.
 */
#include "GoogleDrive/GoogleDriveState.h"

#include "GoogleDrive/GoogleDrive.h"
#include "viewer/ViewerState.h"

namespace Varnok {

void ResetGoogleDriveState() {
  ResetViewerState();
  GoogleDrive::Reset();
}

}  // namespace Varnok
