/*
 * Builds one sprite per texture in Animate and swaps them on the target image in Update. The
 * sprites belong to the animator, which destroys them when it is given a new picture or is itself
 * destroyed.
 */
#include "viewer/ViewableObjects/GifAnimator.h"

#include "engine/Engine.h"
#include "viewer/content_model/PictureData.h"

namespace Varnok::Pano {

void GifAnimator::Animate(const std::shared_ptr<PictureData>& picData,
                          const std::shared_ptr<engine::ui::SpriteImage>& targetImage) {
  const bool animated = picData && picData->Textures && picData->Textures->size() > 1 && picData->FrameTimes &&
                        picData->FrameTimes->size() == picData->Textures->size() && targetImage;
  if (!animated) {
    // Only stops the updates: the sprites and times of an earlier picture stay until the next
    // successful call or OnDestroy.
    SetEnabled(false);
    return;
  }
  TargetImage = targetImage;
  for (auto& sprite : _sprites)
    if (sprite) sprite->Destroy();
  _sprites.clear();
  // An empty entry gives no sprite: the image shows nothing for that frame.
  for (auto& texture : *picData->Textures) _sprites.push_back(engine::ui::Sprite::FromTexture(texture));
  _times = *picData->FrameTimes;
  SetEnabled(true);
}

void GifAnimator::Update() {
  if (_sprites.empty() || !TargetImage) return;
  const double now = engine::Time::time();
  // With times 0.1, 0.2 and 0.3, sprite 0 is set once the time passes 0.1. If that happens at
  // 0.12, sprite 1 follows after 0.32, and after sprite 2 the index wraps to 0.
  if (now > _lastFrameSwapTime + _times[static_cast<size_t>(m_spriteIndex)]) {
    TargetImage->overrideSprite = _sprites[static_cast<size_t>(m_spriteIndex)];
    m_spriteIndex = (m_spriteIndex + 1) % static_cast<int>(_sprites.size());
    _lastFrameSwapTime = now;
  }
}

void GifAnimator::OnDestroy() {
  for (auto& sprite : _sprites)
    if (sprite) sprite->Destroy();
}

}  // namespace Varnok::Pano
