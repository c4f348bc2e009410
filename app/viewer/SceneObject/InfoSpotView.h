#pragma once
// The view of one info spot: an icon that opens a box with the spot's title and text.
// The description is plain text with BBCode ([b], [i], [br] and their capitals) or HTML:
// parsed by libxml2's HTML parser, its first link becomes the box's link (opened when the
// open box is clicked) and its first picture is shown instead of text, fetched once over
// http or https and kept in the gallery's cache folder. The title and text are laid out as
// rich text: "<size=" title size ">" title "</size>\n" text.
//
// Clicking the icon highlights the spot ("ManualHighlight", the box opens); a tap
// elsewhere or a pointer exit more than 0.25 s later returns it to rest ("Normal"). A
// presenter's hovering goes to the shared session; a remote hover highlights the spot.
//
// Template (SceneElements/InfoSpotView): root > view object (this, animator, canvas group
// CanvasGroupAlpha) > "Icon" (SpotIcon), "InfoBox" (background image, Text), the picture
// (InfoSpotHtmlImage). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "input/InputManagement/InputEventArgs.h"
#include "records/SceneObject/InfoSpot.h"
#include "viewer/SceneObject/SceneElementView.h"

namespace engine::render {
class Texture2D;
}

namespace Varnok::Pano {

// The parsed description: what the box takes from the HTML.
struct InfoSpotHtml {
  bool containsHtml = false;
  bool hasLinkElement = false;
  bool hasLink = false;
  std::string link;
  std::string linkText;
  bool hasImage = false;
  std::string imageSrc;
  std::optional<float> imageWidth, imageHeight;  // the element's attributes (0 when unreadable)

  static InfoSpotHtml Parse(const std::string& description);
};

class InfoSpotView : public SceneElementView<::InfoSpot, InfoSpotView>, public engine::ui::IPointerClickHandler {
 public:
  static constexpr const char* ManualHighlight = "ManualHighlight";
  static constexpr const char* NormalState = "Normal";
  static constexpr float kTapLock = 0.25f;
  static constexpr float kMaxWidth = 900;

  std::shared_ptr<engine::ui::SpriteImage> SpotIcon;
  std::shared_ptr<engine::ui::Text> infoLabel;
  std::shared_ptr<engine::ui::Image> labelBackground;
  std::shared_ptr<engine::ui::SpriteImage> htmlImage;
  // Of the picture and of the text (template); pointer enter enables the one shown.
  std::shared_ptr<engine::ui::GraphicRaycaster> graphicRaycaster, textGraphicRaycaster;
  int titleSize = 0;
  bool containsHtml = false, hasLink = false, hasImage = false;
  std::string link;
  InfoSpotHtml document;
  bool IsOverInfoBox = false;
  bool _SEHighlight = false;
  std::shared_ptr<engine::ui::CanvasGroup> CanvasGroupAlpha;
  double _lastManualHighlightTime = -1e9;
  int specialUILayer = 0;
  bool _subscribed = false;

  void Initialize() override;
  void Configure(std::shared_ptr<::InfoSpot> info);
  void SubscribeToStateManager();
  void UnsubscribeFromStateManager();
  void EnsureShouldReactToTap(InputEventArgs args);
  void OnTap();
  void SEHighlight(bool hover);
  void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;
  void OnPointerClick() override;
  void OpenUrl();
  void OnDisabled() override;
  void Clear() override;
  void OnDestroy() override;

  // The BBCode table, applied in order, case-sensitive.
  static std::string BBCodeToRichText(const std::string& text);
  // "<size=" size ">" title "</size>\n" text, both through BBCodeToRichText.
  static std::string LabelText(int titleSize, const std::string& title, const std::string& text);
  // The box width for a preferred width: above kMaxWidth with line breaks, divided by the
  // smallest k >= 2 that brings it within.
  static float BoxWidth(float preferredWidth, bool breakLines);
  // The cache file of a picture: the gallery's folder + spot id + "_" + the src's file
  // name without extension; none when any part fails the id rule.
  static std::optional<std::string> ImageCachePath(const std::string& galleryId, const std::string& spotId,
                                                   const std::string& src);

  // The text now in the box's label.
  const std::string& labelText() const;
  bool imageRequestDone() const { return !imageRequest_; }

 private:
  void SetLabel();
  void LoadImage();
  void ShowImage(const std::shared_ptr<engine::render::Texture2D>& texture);
  // The box's picture goes with the spot it was made for.
  void ReleaseImage();
  engine::Routine DownloadImage(std::string url, std::optional<std::string> path);
  engine::Coroutine imageRequest_;
  std::shared_ptr<engine::render::Texture2D> picture_;
  std::string shownText_;
};

// The pointer handler on the info box's picture.
class InfoSpotHtmlImage : public engine::Component,
                          public engine::ui::IPointerEnterHandler,
                          public engine::ui::IPointerExitHandler {
 public:
  std::weak_ptr<InfoSpotView> _infoSpotView;
  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;
};

}  // namespace Varnok::Pano
