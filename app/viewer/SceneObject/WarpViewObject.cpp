/*
 * Binds a reusable view to one warp, choosing its icon, fitting its label and passing its use on
 * to a callback. Initialize wires the button and the gaze fill once; Configure then runs for each
 * warp the view is given, and Clear drops that warp again. UpdateState switches input on or off
 * from IsWarpActive, which UseWarp checks again before acting. The name label starts hidden and
 * fades with the pointer, with one fade running at a time.
 */
#include "viewer/SceneObject/WarpViewObject.h"

#include <algorithm>
#include <stdexcept>

#include "records/Remote/RemoteCustomSettings.h"
#include "viewer/branding/CustomContentManager.h"
#include "foundation/Extensions/StringExtensions.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/ui/FontText.h"
#include "engine/ui/RectTransform.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "viewer/SceneObject/SceneElementSessionEvents.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

namespace {
constexpr float kHoverFade = 0.4f;

// Only checks that the path resolves; no sprite is kept. An exception counts as absent, so a
// lookup failure costs the special icon and not the warp.
bool LoadSprite(const char* path) {
  try {
    return engine::Resources::ResolvePath(path).has_value();
  } catch (...) {
    return false;
  }
}
}  // namespace

// The destination is held weakly, so a warp turns inactive by itself once its panorama is
// released. Floor plan and lobby need no panorama.
bool WarpViewObject::IsWarpActive() const {
  if (!sceneElement) return false;
  if (sceneElement->DestinationPanoramic.lock()) return true;
  const auto type = sceneElement->WarpDestinationType;
  return type == ::WarpDestinationType::Floorplan || type == ::WarpDestinationType::Lobby;
}

void WarpViewObject::Initialize() {
  SceneElementView::Initialize();
  auto own = gameObject();
  canvasGroup = own->GetComponentInChildren<engine::ui::CanvasGroup>(true);
  mainButton = own->GetComponentInChildren<engine::ui::Button>(true);
  nameLabel = own->GetComponentInChildren<engine::ui::Text>(true);
  if (auto label = own->Find("Label")) {
    labelBackground = label->GetComponent<engine::ui::Image>();
    if (!label->children().empty()) labelBackgroundCone = label->children().front()->GetComponent<engine::ui::Image>();
  }
  imageFillProgressor = own->GetComponentInChildren<ImageFillProgressor>(true);
  // Remembered because ChooseIcon overwrites the sprite, and a reused view must be able to return
  // to it.
  if (WarpImage) defaultIcon_ = WarpImage->sprite;
  // The handlers are stored in the view's own widgets; a weak reference keeps them from holding
  // the view alive in a cycle.
  std::weak_ptr<engine::Component> weak = weak_from_this();
  auto use = [weak](WarpUseType type) {
    if (auto self = std::static_pointer_cast<WarpViewObject>(weak.lock()); engine::IsAlive(self)) self->UseWarp(type);
  };
  if (imageFillProgressor) imageFillProgressor->E_OnProgressFilled += [use] { use(WarpUseType::Gaze); };
  if (mainButton) mainButton->onClick += [use] { use(WarpUseType::Click); };
  SetNamePanelVisibility(0, 0);
}

// The warp must not be null, as ChooseIcon dereferences it. It is stored before the icon and label
// are chosen because both read it. A throw from SetLabel leaves the view partly configured, so the
// caller has to take it out of use.
void WarpViewObject::Configure(std::shared_ptr<::Warp> warp,
                               std::function<void(const std::shared_ptr<::Warp>&)> onClicked) {
  if (!WarpImage) throw std::runtime_error("warp view without an icon");
  sceneElement = std::move(warp);
  ChooseIcon();
  E_OnWarpClicked = std::move(onClicked);
  animationController->SetAsInitialized();
  SetLabel();
  SetTransform();
}

// Starts from the default icon with no override, so nothing remains from the previous warp. Only a
// successful sprite lookup is cached; a failed one is repeated at the next call. A lobby warp
// without the exit sprite falls through to the style branch.
void WarpViewObject::ChooseIcon() {
  if (!_loadedExitWarpSprite) _loadedExitWarpSprite = LoadSprite(kExitWarpSprite);
  if (!_loadedWarp2Sprite) _loadedWarp2Sprite = LoadSprite(kWarp2Sprite);
  WarpImage->sprite = defaultIcon_;
  WarpImage->overrideSprite.reset();
  auto& warp = *sceneElement;
  if (warp.WarpDestinationType == ::WarpDestinationType::Lobby && _loadedExitWarpSprite) {
    WarpImage->sprite = kExitWarpSprite;
  } else if (!warp.Style.empty()) {
    auto settings = CustomContentManager::GallerySettingsInfo;
    const bool isWarp2 = settings && settings->Warp2 && warp.Style == settings->Warp2->Id;
    if (isWarp2 && CustomContentManager::Warp2 && CustomContentManager::Warp2->IsAlive()) {
      WarpImage->overrideSprite = CustomContentManager::Warp2;
      // Returning here keeps the general custom icon below from replacing this one.
      return;
    }
    if (_loadedWarp2Sprite) WarpImage->sprite = kWarp2Sprite;
  }
  // An override set here takes the place of whichever sprite was chosen above, the exit icon
  // included.
  if (CustomContentManager::Warp && CustomContentManager::Warp->IsAlive())
    WarpImage->overrideSprite = CustomContentManager::Warp;
}

// The text can only be empty for an active warp without a name, since the other case always starts
// with "Requires ". The label's parent is then hidden, and shown again for the next warp with
// text.
void WarpViewObject::SetLabel() {
  if (!nameLabel) return;
  const std::string text = IsWarpActive() ? sceneElement->Name : "Requires " + sceneElement->DestinationId;
  auto labelParent = nameLabel->gameObject()->parent();
  if (text.empty()) {
    if (labelParent) labelParent->SetActive(false);
    return;
  }
  if (labelParent) labelParent->SetActive(true);
  auto rect = engine::ui::RectTransform::Of(nameLabel->gameObject());
  const float width = rect->LocalRect().width;
  nameLabel->text = text;
  float preferred = engine::ui::PreferredSize(*nameLabel).x;
  // The first pass removes five characters and adds three dots; later passes remove those dots and
  // two more characters. "Conference room" becomes "Conference...", then "Conferen...". Each pass
  // is two characters shorter, so the loop ends by fitting or by throwing at five or fewer.
  while (preferred > width) {
    if (StringExtensions::CharacterCount(nameLabel->text) <= 5)
      throw std::runtime_error("Invalid " + FullTypeName(typeid(WarpViewObject)) + " label length");
    nameLabel->text = StringExtensions::DropLastCharacters(nameLabel->text, 5) + "...";
    preferred = engine::ui::PreferredSize(*nameLabel).x;
  }
  if (labelBackground) {
    // Half the text width plus 6: a preferred width of 80 in a label of 100 gives 46, so the edges
    // lie 23 either side of the centre. The centre is read before the edges move, which keeps the
    // background in place on reuse.
    const float bg = nameLabel->text.empty() ? 0.0f : std::clamp(preferred * 0.5f + 6.0f, 0.0f, width + 6.0f);
    auto bgRect = engine::ui::RectTransform::Of(labelBackground->gameObject());
    const float centre = (bgRect->offsetMin.x + bgRect->offsetMax.x) * 0.5f;
    bgRect->offsetMin.x = centre - bg * 0.5f;
    bgRect->offsetMax.x = centre + bg * 0.5f;
  }
}

const std::string& WarpViewObject::labelText() const {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::string none;
  return nameLabel ? nameLabel->text : none;
}

void WarpViewObject::UpdateState() {
  if (IsWarpActive())
    Activate();
  else
    Deactivate();
}

void WarpViewObject::Activate() {
  if (imageFillProgressor) imageFillProgressor->SetActive(true, false);
  if (canvasGroup) canvasGroup->interactable = true;
}

void WarpViewObject::Deactivate() {
  if (imageFillProgressor) imageFillProgressor->SetActive(false, false);
  if (canvasGroup) canvasGroup->interactable = false;
}

void WarpViewObject::UseWarp(WarpUseType useType) {
  if (!IsWarpActive()) return;
  // This copy keeps the warp alive through the callbacks below, which may lead to Clear resetting
  // sceneElement; the type is still read afterwards.
  auto warp = sceneElement;
  const bool panoOrVideo = warp->WarpDestinationType == ::WarpDestinationType::Pano ||
                           warp->WarpDestinationType == ::WarpDestinationType::Video;
  // The destination is refreshed before the callback so that the receiver sees the new panorama.
  // If no fresh one is found, the present one stays.
  if (panoOrVideo && ContentManagerLink::SelectedGallery) {
    auto gallery = ContentManagerLink::SelectedGallery();
    if (gallery && gallery->GalleryUpdatedWhenInView && ContentManagerLink::GetFreshPanoramicContentFromGalleryLibrary)
      if (auto fresh = ContentManagerLink::GetFreshPanoramicContentFromGalleryLibrary(warp->DestinationId))
        warp->DestinationPanoramic = fresh;
  }
  E_OnAnyWarpUsed(useType);
  if (E_OnWarpClicked) E_OnWarpClicked(warp);
  // Other destinations keep their gaze progress until Clear.
  if (warp->WarpDestinationType == ::WarpDestinationType::Floorplan && imageFillProgressor)
    imageFillProgressor->ClearProgress();
}

void WarpViewObject::SetObjectActive(bool active) {
  SceneElementView::SetObjectActive(active);
  // A pooled view may have been disabled with its label showing, so it is hidden at each
  // activation.
  if (active) SetNamePanelVisibility(0, 0);
}

// Any running fade is stopped first, otherwise two routines would write the same alphas. Without a
// positive duration, or on an inactive object, the value is set at once.
void WarpViewObject::SetNamePanelVisibility(float alpha, float duration) {
  if (fade_) StopCoroutine(fade_);
  fade_.reset();
  if (duration <= 0 || !gameObject() || !gameObject()->activeInHierarchy()) {
    for (auto g : {std::static_pointer_cast<engine::ui::Graphic>(nameLabel), std::static_pointer_cast<engine::ui::Graphic>(labelBackground),
                   std::static_pointer_cast<engine::ui::Graphic>(labelBackgroundCone)})
      if (g) g->SetAlpha(alpha);
    return;
  }
  fade_ = StartCoroutine(FadeNamePanel(alpha, duration));
}

// Each graphic starts from its current alpha, so reversing a fade halfway does not jump. Going to
// 0 from 0.6 over 0.4 s, the alpha after 0.1 s is 0.45.
engine::Routine WarpViewObject::FadeNamePanel(float alpha, float duration) {
  std::vector<std::shared_ptr<engine::ui::Graphic>> graphics;
  for (auto g : {std::static_pointer_cast<engine::ui::Graphic>(nameLabel), std::static_pointer_cast<engine::ui::Graphic>(labelBackground),
                 std::static_pointer_cast<engine::ui::Graphic>(labelBackgroundCone)})
    if (g) graphics.push_back(g);
  std::vector<float> from;
  for (auto& g : graphics) from.push_back(g->alpha());
  float t = 0;
  while (t < duration) {
    co_await engine::NextFrame{};
    // Real time: the label fades at its pace whatever the time scale.
    t += engine::Time::unscaledDeltaTime();
    // Capped at 1 so that a long last frame ends exactly on the target: 0.45 s of 0.4 s would
    // otherwise give 1.125.
    const float k = std::min(1.0f, t / duration);
    for (size_t i = 0; i < graphics.size(); ++i) graphics[i]->SetAlpha(from[i] + (alpha - from[i]) * k);
  }
}

void WarpViewObject::Disable() {
  // Input is cut before the base class starts disabling, so no click gets in during it; Deactivate
  // then stops the gaze fill as well.
  if (canvasGroup) canvasGroup->interactable = false;
  SceneElementView::Disable();
  Deactivate();
}

// Once the warp is gone, UseWarp and the hover events do nothing until the next Configure.
void WarpViewObject::Clear() {
  SceneElementView::Clear();
  sceneElement.reset();
  E_OnWarpClicked = nullptr;
  if (imageFillProgressor) imageFillProgressor->ClearProgress();
}

void WarpViewObject::OnPointerEnter(engine::ui::PointerEventData&) {
  SetNamePanelVisibility(1, kHoverFade);
  // Moves the view to the last place among its siblings, index 4 of 5. Leaving does not restore
  // the old order.
  if (tForm && tForm->parent()) tForm->SetSiblingIndex(static_cast<int>(tForm->parent()->children().size()) - 1);
  if (sceneElement) SceneElementSessionEvents::RaiseHover(true, SceneElementSessionEvents::Warp, sceneElement->Id);
}

void WarpViewObject::OnPointerExit(engine::ui::PointerEventData&) {
  SetNamePanelVisibility(0, kHoverFade);
  if (sceneElement) SceneElementSessionEvents::RaiseHover(false, SceneElementSessionEvents::Warp, sceneElement->Id);
}

// Affects all views: subscribers of E_OnAnyWarpUsed are dropped and must register again, and the
// next ChooseIcon looks both sprites up anew.
void WarpViewObject::ResetStatics() {
  _loadedExitWarpSprite = _loadedWarp2Sprite = false;
  E_OnAnyWarpUsed = {};
}

}  // namespace Varnok::Pano
