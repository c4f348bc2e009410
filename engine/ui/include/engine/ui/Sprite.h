#pragma once
// A sprite: a rectangle of a texture (pixels, origin at the texture's bottom-left corner)
// with a pivot and a pixels-per-unit scale, shown by a SpriteImage. The sprite keeps its
// texture referenced but does not own it: Destroy() drops the reference and leaves the
// texture to whoever made it. Main thread only.
#include <glm/glm.hpp>
#include <memory>

#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace engine::render {
class Texture;
}

namespace engine::ui {

class Sprite {
 public:
  // None for a missing texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<render::Texture> texture, Rect rect, glm::vec2 pivot,
                                        float pixelsPerUnit = 100.0f);
  // The whole texture: rect (0, 0, width, height), pivot (0, 0), 1 pixel per unit.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<render::Texture> texture);

  const std::shared_ptr<render::Texture>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  const glm::vec2& pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }

  bool IsAlive() const { return alive_; }
  void Destroy();

 private:
  Sprite() = default;
  std::shared_ptr<render::Texture> texture_;
  Rect rect_;
  glm::vec2 pivot_{0.0f};
  float pixelsPerUnit_ = 100.0f;
  bool alive_ = true;
};

// An image showing a sprite made at run time; `sprite` (an asset path) is shown while
// overrideSprite is empty or destroyed.
class SpriteImage : public Image {
 public:
  std::shared_ptr<Sprite> overrideSprite;

  // The sprite drawn now: overrideSprite while it is alive, else none.
  std::shared_ptr<Sprite> activeSprite() const;
};

}  // namespace engine::ui
