#pragma once
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace Varnok {

struct Texture2DExtensions {
  // A sprite over the whole texture: rect (0, 0, width, height), pivot (0, 0), 1 pixel per unit.
  static std::shared_ptr<engine::ui::Sprite> GetSprite(const std::shared_ptr<engine::render::Texture>& texture) {
    return engine::ui::Sprite::FromTexture(texture);
  }
};

}  // namespace Varnok
