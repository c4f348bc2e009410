#pragma once
// The logo, splash and watermark images: each shows the current branding sprite and
// follows its update event. The logo and the splash fall back to the image's template
// picture; the watermark shows nothing without a branding sprite, and is shown or hidden
// only outside VR mode.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Sprite.h"

namespace Varnok {

class CustomizableLogo : public engine::Component {
 public:
  std::shared_ptr<engine::ui::SpriteImage> _customizationTarget;
  std::string _defaultSprite;
  void Start() override;
  void OnDestroy() override;
  void UpdateSprite();

 private:
  engine::CallbackKey subscription_;
};

class CustomizableSplash : public engine::Component {
 public:
  std::shared_ptr<engine::ui::SpriteImage> _customizationTarget;
  std::string _defaultSprite;
  void Start() override;
  void OnDestroy() override;
  void UpdateSprite();

 private:
  engine::CallbackKey subscription_;
};

class UserWatermark : public engine::Component {
 public:
  std::shared_ptr<engine::ui::SpriteImage> _watermarkImage;
  bool HasWatermark = false;
  void Start() override;
  void OnDestroy() override;
  void UpdateSprite();
  void ShowWatermark(bool show);

 private:
  engine::CallbackKey subscription_;
};

}  // namespace Varnok
