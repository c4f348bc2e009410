/*
 * Puts the current branding sprites on the logo, splash and watermark images. In each component
 * Start finds the image, applies a sprite that is already loaded and then subscribes to the
 * downloader's event, whose callback runs UpdateSprite again. UpdateSprite reads the sprite from
 * CustomContentManager at that moment, so the event carries no data. OnDestroy removes the
 * subscription with the key that Start stored.
 */
#include "viewer/branding/BrandingImages.h"

#include "viewer/branding/CustomContentManager.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "input/InputManagement/InputManager.h"

namespace Varnok {

namespace {

// The callback runs only while the component lives.
template <class C>
engine::CallbackKey Follow(engine::Delegate<void()>& event, C* component) {
  // Held weakly because the event keeps the callback; a strong pointer here would keep the
  // component alive until the callback is removed.
  std::weak_ptr<engine::Component> weak = component->shared_from_this();
  return event.Add([weak] {
    auto self = std::static_pointer_cast<C>(weak.lock());
    if (engine::IsAlive(self)) self->UpdateSprite();
  });
}

void ShowBranding(const std::shared_ptr<engine::ui::SpriteImage>& image, const std::string& defaultSprite,
                  const std::shared_ptr<engine::ui::Sprite>& sprite) {
  if (!image) return;
  // Both fields are written on each update, so a null sprite clears an earlier override and leaves
  // the template picture.
  image->sprite = defaultSprite;
  image->overrideSprite = sprite;
}

}  // namespace

void CustomizableLogo::Start() {
  if (auto o = gameObject()) _customizationTarget = o->GetComponent<engine::ui::SpriteImage>();
  // Read before the first UpdateSprite, which writes this value back into the image.
  if (_customizationTarget) _defaultSprite = _customizationTarget->sprite;
  if (CustomContentManager::Logo) UpdateSprite();
  subscription_ = Follow(GlobalCustomContentDownloader::E_OnLogoUpdated, this);
}

void CustomizableLogo::OnDestroy() { GlobalCustomContentDownloader::E_OnLogoUpdated.Remove(subscription_); }

void CustomizableLogo::UpdateSprite() { ShowBranding(_customizationTarget, _defaultSprite, CustomContentManager::Logo); }

void CustomizableSplash::Start() {
  if (auto o = gameObject()) _customizationTarget = o->GetComponent<engine::ui::SpriteImage>();
  if (_customizationTarget) _defaultSprite = _customizationTarget->sprite;
  if (CustomContentManager::SplashScreenPortrait) UpdateSprite();
  subscription_ = Follow(GlobalCustomContentDownloader::E_OnSplashUpdated, this);
}

void CustomizableSplash::OnDestroy() { GlobalCustomContentDownloader::E_OnSplashUpdated.Remove(subscription_); }

void CustomizableSplash::UpdateSprite() {
  ShowBranding(_customizationTarget, _defaultSprite, CustomContentManager::SplashScreenPortrait);
}

void UserWatermark::Start() {
  if (auto o = gameObject()) _watermarkImage = o->GetComponent<engine::ui::SpriteImage>();
  if (CustomContentManager::Watermark) UpdateSprite();
  subscription_ = Follow(GlobalCustomContentDownloader::E_OnWatermarkUpdated, this);
}

void UserWatermark::OnDestroy() { GlobalCustomContentDownloader::E_OnWatermarkUpdated.Remove(subscription_); }

void UserWatermark::UpdateSprite() {
  if (_watermarkImage) _watermarkImage->overrideSprite = CustomContentManager::Watermark;
  // Set even without an image or in VR mode, where ShowWatermark returns early and leaves the
  // image's enabled state alone.
  HasWatermark = CustomContentManager::Watermark != nullptr;
  ShowWatermark(HasWatermark);
}

void UserWatermark::ShowWatermark(bool show) {
  if (InputManagement::InputManager::CBD_VRMode || !_watermarkImage) return;
  _watermarkImage->SetEnabled(show);
}

}  // namespace Varnok
