/*
 * Empties both hooks and lowers the gallery-change flag, restoring the unset state.
 */
#include "viewer/Viewer/ViewerSceneLink.h"

namespace Varnok::Pano {

void ViewerSceneLink::Reset() {
  ViewedPanoId = nullptr;
  VideoPlayerOf = nullptr;
  GalleryChange = false;
}

}  // namespace Varnok::Pano
