#pragma once
// Cycles an image through the frames of an animated picture. Frame k stays on screen for
// the display time of the frame after it: a swap happens at the first frame update at
// which the engine time is past the last swap time plus the display time of the frame
// about to be shown (the first swap after _times[0], since the swap time starts at 0).
// Main thread only.
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Sprite.h"

namespace Varnok::Pano {

class PictureData;

class GifAnimator : public engine::Component {
 public:
  // Enabled with one sprite per texture when the picture holds more than one texture,
  // has as many frame times, and the image is present; disabled otherwise.
  void Animate(const std::shared_ptr<PictureData>& picData, const std::shared_ptr<engine::ui::SpriteImage>& targetImage);

  void Update() override;
  void OnDestroy() override;

  std::shared_ptr<engine::ui::SpriteImage> TargetImage;
  const std::vector<std::shared_ptr<engine::ui::Sprite>>& sprites() const { return _sprites; }
  int spriteIndex() const { return m_spriteIndex; }

 private:
  std::vector<std::shared_ptr<engine::ui::Sprite>> _sprites;
  std::vector<float> _times;
  int m_spriteIndex = 0;
  double _lastFrameSwapTime = 0;
};

}  // namespace Varnok::Pano
