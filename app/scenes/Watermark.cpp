/*
 * Places a 128 by 43 unit image on a full-screen canvas at order 5; it takes no clicks and starts
 * disabled, sharing its object with the UserWatermark component.
 */
#include "scenes/Watermark.h"

#include "engine/ui/Sprite.h"
#include "scenes/SceneParts.h"
#include "viewer/branding/BrandingImages.h"

namespace scenes {

void BuildWatermark() {
  auto watermarkCanvas = FullScreen("WatermarkCanvas", nullptr);
  watermarkCanvas->AddComponent<ui::Canvas>()->sortingOrder = 5;
  auto watermark = Node("Watermark", watermarkCanvas, {0, 0}, {0, 0}, {12, 12}, {140, 55});
  auto image = watermark->AddComponent<ui::SpriteImage>();
  image->raycastTarget = false;
  image->SetEnabled(false);
  watermark->AddComponent<Varnok::UserWatermark>();
}

}  // namespace scenes
