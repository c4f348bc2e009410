#pragma once
// What the animation overlay reads of the pano viewer: the animation video spot player's
// current frame and its count of produced frames, and the size of the selected still pano's
// picture. The viewer side sets these when its player and content manager start; unset,
// there is no frame and no selected still pano.
#include <functional>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

namespace engine::render {
class Texture;
}

struct TestOverlayLink {
  // AnimationVideoSpotPlayer.PreparedFrame.
  static inline std::function<std::shared_ptr<engine::render::Texture>()> PreparedFrame;
  // Frames the active animation video spot player has put into its texture.
  static inline std::function<int()> ActivePlayerFrameCount;
  // Width and height of the first texture of the selected content's picture when that
  // content is a still pano; none otherwise.
  static inline std::function<std::optional<glm::ivec2>()> SelectedStillPanoSize;
};
