/*
 * Moves an image spot between open and rest with two animator triggers, and decides which pointer,
 * tap and link events do so. Initialize finds the picture and its click handler, Configure then
 * needs that picture and subscribes to taps, and Clear or OnDestroy ends the subscription. The
 * time of the last highlight is shared by the handlers, so a tap or exit just after opening does
 * not close the picture.
 */
#include "viewer/SceneObject/ImageSpotView.h"

#include <stdexcept>

#include "viewer/branding/CustomContentManager.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/render/Texture.h"
#include "input/InputManagement/StateManager.h"
#include "viewer/SceneObject/SceneElementSessionEvents.h"
#include "viewer/SceneObject/SpotLinks.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

void ImageSpotView::Initialize() {
  SceneElementView::Initialize();
  auto own = gameObject();
  if (auto handler = own->GetComponentInChildren<ImageSpotClickHandler>(true)) {
    handler->_imageSpotView = std::static_pointer_cast<ImageSpotView>(shared_from_this());
    if (!SpotImage) SpotImage = handler->gameObject()->GetComponent<engine::ui::SpriteImage>();
  }
  if (SpotImage && !imageCanvas) imageCanvas = SpotImage->gameObject()->GetComponent<engine::ui::CanvasGroup>();
  // LinkOpens tests this group's alpha, so a view that ends up without one never opens its link on
  // a click.
  if (!CanvasGroupAlpha) CanvasGroupAlpha = imageCanvas;
}

// The checks come before any change, so a throw leaves the view unsubscribed and its previous spot
// in place.
void ImageSpotView::Configure(std::shared_ptr<::ImageSpot> spot) {
  if (!spot) throw std::invalid_argument("no image spot");
  auto texture = spot->Image ? spot->Image->Texture() : nullptr;
  if (!texture) throw std::runtime_error("image spot picture has no texture");
  if (!SpotImage) throw std::runtime_error("image spot view without a picture");
  specialUILayer = engine::LayerMask::NameToLayer("SpecialUIDragAndTap");
  SpotImage->material.reset();
  SubscribeToStateManager();
  sceneElement = std::move(spot);
  animationController->SetAsInitialized();
  SpotImage->overrideSprite =
      engine::ui::Sprite::Create(texture, {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
                                 {0, 0}, 100.0f);
  imageCanvas = SpotImage->gameObject()->GetComponent<engine::ui::CanvasGroup>();
  SetTransform();
  if (spotIcon) {
    spotIcon->overrideSprite.reset();
    if (CustomContentManager::ImageSpot && CustomContentManager::ImageSpot->IsAlive())
      spotIcon->overrideSprite = CustomContentManager::ImageSpot;
  }
}

// The opposite trigger is cleared first, because one still pending could undo this change; Rest
// does the same in reverse.
void ImageSpotView::Highlight() {
  if (!animator) return;
  animator->ResetTrigger("Normal");
  animator->SetTrigger("ManualHighlight");
}

void ImageSpotView::Rest() {
  if (!animator) return;
  animator->ResetTrigger("ManualHighlight");
  animator->SetTrigger("Normal");
}

void ImageSpotView::BeforeDisable() { Rest(); }

void ImageSpotView::SEHighlight(bool hover) {
  _SEHighlight = hover;
  if (hover) {
    Highlight();
    _lastManualHighlightTime = engine::Time::time();
  } else {
    IsOverImage = false;
    Rest();
  }
}

void ImageSpotView::SubscribeToStateManager() {
  if (_subscribed) return;
  StateManager::SubscribeToStateInputEvent<InputEventArgs>(InputType::Tap, engine::Bind(this, &ImageSpotView::EnsureShouldReactToTap),
                                                           {"Default", "HUD"});
  _subscribed = true;
}

void ImageSpotView::UnsubscribeFromStateManager() {
  if (!_subscribed) return;
  // The key is not stored, so removal depends on binding the same object and method again giving
  // the same key.
  StateManager::UnsubscribeFromStateInputEvent<InputEventArgs>(
      InputType::Tap, engine::Bind(this, &ImageSpotView::EnsureShouldReactToTap).key(), {"Default", "HUD"});
  _subscribed = false;
}

void ImageSpotView::EnsureShouldReactToTap(InputEventArgs args) {
  if (!args.IsSpecialInput || args.SpecialUILayer == specialUILayer) OnTap();
}

// A highlight at 10.0 s makes a tap at 10.25 s count for nothing, while one at 10.3 s closes the
// picture.
void ImageSpotView::OnTap() {
  if (engine::Time::time() - _lastManualHighlightTime <= kTapLock) return;
  Rest();
}

void ImageSpotView::OnPointerEnter(engine::ui::PointerEventData&) {
  if (graphicRaycaster) graphicRaycaster->SetEnabled(true);
  if (tForm && tForm->parent()) tForm->SetSiblingIndex(static_cast<int>(tForm->parent()->children().size()) - 1);
  if (sceneElement) SceneElementSessionEvents::RaiseHover(true, SceneElementSessionEvents::ImageSpot, sceneElement->Id);
}

// While the pointer is on the picture or a remote highlight holds, the spot stays open and no
// hover end is sent; the picture's own exit handler calls this again later. Within the lock time
// the hover end is sent, but the spot stays open.
void ImageSpotView::OnPointerExit(engine::ui::PointerEventData&) {
  if (_SEHighlight || IsOverImage) return;
  if (engine::Time::time() - _lastManualHighlightTime > kTapLock) Rest();
  if (sceneElement) SceneElementSessionEvents::RaiseHover(false, SceneElementSessionEvents::ImageSpot, sceneElement->Id);
}

// The first click during a remote highlight only clears the flag, leaving the spot open under
// local control. After that a click opens the link if the picture is fully shown, and otherwise
// highlights and restarts the lock.
void ImageSpotView::OnPointerClick() {
  if (_SEHighlight) {
    _SEHighlight = false;
    return;
  }
  if (LinkOpens()) {
    OpenUrl(sceneElement->Hyperlink);
    return;
  }
  Highlight();
  _lastManualHighlightTime = engine::Time::time();
}

void ImageSpotView::TryOpenLink() {
  if (LinkOpens()) OpenUrl(sceneElement->Hyperlink);
}

void ImageSpotView::OpenUrl(const std::string& url) { SpotLinks::OpenUrl(url); }

void ImageSpotView::OnDisabled() {
  if (_SEHighlight) SEHighlight(false);
  SceneElementView::OnDisabled();
}

void ImageSpotView::Clear() {
  SceneElementView::Clear();
  UnsubscribeFromStateManager();
  if (SpotImage) SpotImage->overrideSprite.reset();
  sceneElement.reset();
}

void ImageSpotView::OnDestroy() {
  try {
    if (_SEHighlight) SEHighlight(false);
    UnsubscribeFromStateManager();
  } catch (...) {
  }
}

void ImageSpotClickHandler::OnPointerEnter(engine::ui::PointerEventData&) {
  if (auto v = _imageSpotView.lock(); engine::IsAlive(v)) v->IsOverImage = true;
}

void ImageSpotClickHandler::OnPointerExit(engine::ui::PointerEventData& eventData) {
  if (auto v = _imageSpotView.lock(); engine::IsAlive(v)) {
    // Cleared before the exit is passed on, or the view's OnPointerExit would return at once.
    v->IsOverImage = false;
    v->OnPointerExit(eventData);
  }
}

}  // namespace Varnok::Pano
