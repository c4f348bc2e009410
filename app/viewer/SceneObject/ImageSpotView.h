#pragma once
// The view of one image spot: an icon that opens the spot's picture (its texture loaded
// with the pano). Clicking highlights the spot ("ManualHighlight", the picture fades in);
// a click once the picture is fully shown (alpha exactly 1) opens the spot's web address
// ("https://" put in front of one without a scheme). A tap elsewhere, or a pointer exit
// that does not move onto the picture, more than 0.25 s after the highlight returns it to
// rest. A presenter's hovering goes to the shared session; a remote hover highlights.
//
// Template (SceneElements/ImageSpotView): root > view object (this, animator) > "Icon"
// (spotIcon), "Picture" (SpotImage, its canvas group, ImageSpotClickHandler; on the layer
// "SpecialUIDragAndTap").
// Main thread only.
#include <memory>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "input/InputManagement/InputEventArgs.h"
#include "records/SceneObject/ImageSpot.h"
#include "viewer/SceneObject/SceneElementView.h"

namespace Varnok::Pano {

class ImageSpotView : public SceneElementView<::ImageSpot, ImageSpotView>, public engine::ui::IPointerClickHandler {
 public:
  static constexpr float kTapLock = 0.25f;

  int specialUILayer = 0;
  std::shared_ptr<engine::ui::SpriteImage> spotIcon;
  bool IsOverImage = false;
  std::shared_ptr<engine::ui::CanvasGroup> CanvasGroupAlpha;
  bool _subscribed = false;
  bool _SEHighlight = false;
  double _lastManualHighlightTime = -1e9;
  std::shared_ptr<engine::ui::SpriteImage> SpotImage;
  std::shared_ptr<engine::ui::CanvasGroup> imageCanvas;
  // The picture's (template), enabled on pointer enter.
  std::shared_ptr<engine::ui::GraphicRaycaster> graphicRaycaster;

  bool hasLink() const { return sceneElement && !sceneElement->Hyperlink.empty(); }
  std::string SpotId() const { return sceneElement ? sceneElement->Id : std::string(); }

  void Initialize() override;
  // Throws when the picture has no loaded texture.
  void Configure(std::shared_ptr<::ImageSpot> spot);
  void BeforeDisable();
  void SEHighlight(bool hover);
  void SubscribeToStateManager();
  void UnsubscribeFromStateManager();
  void EnsureShouldReactToTap(InputEventArgs args);
  void OnTap();
  void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;
  void OnPointerClick() override;
  void TryOpenLink();
  static void OpenUrl(const std::string& url);
  bool TestImageVisibility() const { return imageCanvas && imageCanvas->alpha >= 1.0f; }
  void OnDisabled() override;
  void Clear() override;
  void OnDestroy() override;

 private:
  bool LinkOpens() const { return hasLink() && CanvasGroupAlpha && CanvasGroupAlpha->alpha == 1.0f; }
  void Highlight();
  void Rest();
};

// The pointer handler on the picture. It takes the picture's clicks and does nothing with
// them: a tap on the open picture is a tap of the view's own layer, which closes it, and a
// click passed on to the view would open it again at once.
class ImageSpotClickHandler : public engine::Component,
                              public engine::ui::IPointerEnterHandler,
                              public engine::ui::IPointerExitHandler,
                              public engine::ui::IPointerClickHandler {
 public:
  std::weak_ptr<ImageSpotView> _imageSpotView;
  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;
  void OnPointerClick() override {}
};

}  // namespace Varnok::Pano
