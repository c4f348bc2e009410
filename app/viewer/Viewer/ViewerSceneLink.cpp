#include "viewer/Viewer/ViewerSceneLink.h"

namespace Varnok::Pano {

bool ViewerSceneLink::VROn() { return CardboardVROn && CardboardVROn(); }

void ViewerSceneLink::Reset() {
  ViewedPanoId = nullptr;
  VideoPlayerOf = nullptr;
  GalleryChange = false;
  CardboardVROn = nullptr;
}

}  // namespace Varnok::Pano
