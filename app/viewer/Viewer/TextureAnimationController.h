#pragma once
// Static state of a frame animation driven on a native texture: the native base texture,
// its frames, whether it runs and the frame shown. Nothing drives it yet; the overlays draw
// animations themselves (TestOverlay). Kept here, beside the frame type it lists.
#include <cstdint>
#include <vector>

#include "viewer/content_model/AnimationSpot.h"

namespace Varnok::Pano {

class TextureAnimationController {
 public:
  static inline std::intptr_t BaseTextureHandle = 0;
  static inline std::vector<AnimationFrame> Frames;
  static inline bool Animating = false;
  static inline int CurrentFrameIndex = 0;

  static void Reset() {
    BaseTextureHandle = 0;
    Frames.clear();
    Animating = false;
    CurrentFrameIndex = 0;
  }
};

}  // namespace Varnok::Pano
