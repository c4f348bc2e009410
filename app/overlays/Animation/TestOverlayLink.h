#pragma once
// What the animation overlay reads of the pano viewer: the animation video spot player's
// current frame and its count of produced frames, and the size of the selected still pano's
// picture. The viewer side sets these when its player and content manager start; unset,
// there is no frame and no selected still pano.
#include "engine/Seam.h"
#include <functional>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

namespace engine::render {
class Texture;
}

struct TestOverlayLink {
  // AnimationVideoSpotPlayer.PreparedFrame.
  static inline engine::Seam<std::shared_ptr<engine::render::Texture>()> PreparedFrame{"TestOverlayLink::PreparedFrame"};
  // Frames the active animation video spot player has put into its texture.
  static inline engine::Seam<int()> ActivePlayerFrameCount{"TestOverlayLink::ActivePlayerFrameCount"};
  // Width and height of the first texture of the selected content's picture when that
  // content is a still pano; none otherwise.
  static inline engine::Seam<std::optional<glm::ivec2>()> SelectedStillPanoSize{"TestOverlayLink::SelectedStillPanoSize"};
};
