/*
 * Pairs a texture with the part of it to show, a pivot and a scale, and lets a sprite be destroyed
 * while others still hold it.
 */
#include "engine/ui/Sprite.h"

#include "engine/render/Texture.h"

namespace engine::ui {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<render::Texture> texture, Rect rect, glm::vec2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) return nullptr;
  std::shared_ptr<Sprite> sprite(new Sprite());
  sprite->texture_ = std::move(texture);
  sprite->rect_ = rect;
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  return sprite;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<render::Texture> texture) {
  if (!texture) return nullptr;
  // The size is read before the texture is moved into Create.
  const Rect whole{0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  return Create(std::move(texture), whole, glm::vec2(0.0f), 1.0f);
}

// Holders keep a valid but dead object, while its texture reference is released at once.
void Sprite::Destroy() {
  alive_ = false;
  texture_.reset();
}

std::shared_ptr<Sprite> SpriteImage::activeSprite() const {
  // A destroyed override counts as none.
  return overrideSprite && overrideSprite->IsAlive() ? overrideSprite : nullptr;
}

}  // namespace engine::ui
