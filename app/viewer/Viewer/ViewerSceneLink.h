#pragma once
// What the viewers ask of the rest of the viewer scene: the content manager (the pano in
// view, the players of video panos, the gallery-change flag). Whoever owns these sets the
// hooks when it starts; unset, no pano is viewed, no video plays and no gallery was just
// selected. (The camera rig is a scene reference
// of the sub-viewers.)
#include "engine/Seam.h"
#include <functional>
#include <memory>
#include <string>

namespace engine::video {
class VideoPlayer;
}

namespace Varnok::Pano {

class VideoPano;

struct ViewerSceneLink {
  // ContentManager.ViewedPano's id, or empty.
  static inline engine::Seam<std::string()> ViewedPanoId{"ViewerSceneLink::ViewedPanoId"};
  // The video player that plays a video pano, or none.
  static inline engine::Seam<std::shared_ptr<engine::video::VideoPlayer>(const VideoPano&)> VideoPlayerOf{"ViewerSceneLink::VideoPlayerOf"};
  // ContentManager.GalleryChange: read and cleared by the depth-map viewer.
  static inline bool GalleryChange = false;
  // Clears every hook (tests).
  static void Reset();
};

}  // namespace Varnok::Pano
