/*
 * Shows a floor plan with markers for its warps and passes a chosen warp on. SetPlan swaps the
 * picture and rebuilds the markers; a dwell, a click or a matched spoken name ends in the marker's
 * UseWarp, whose E_Used the panel forwards as E_WarpSelected. Open and Close share m_isOpen, the
 * static OpenedFloorplan flag and two tweens, and an old fade is killed before a new one starts.
 * Callbacks into a marker or the panel hold weak pointers, since either may be gone when they run.
 */
#include "viewer/SceneObject/FloorPlanViewer.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "viewer/branding/CustomContentManager.h"
#include "foundation/Extensions/StringExtensions.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "engine/render/Texture.h"
#include "viewer/TextureLoading/TextureUnloader.h"
#include "engine/ui/FontText.h"
#include "engine/ui/RectTransform.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "input/InputManagement/VirtualButtonController.h"
#include "input/camera/CameraController.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "viewer/SceneObject/SceneElementSessionEvents.h"
#include "viewer/SceneObject/SpotLinks.h"
#include "ui/hud/HUDController.h"
#include "viewer/content_model/MiniMap.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

namespace {
using InputManagement::BackButtonController;

// Interpolates from the scale the target has now, so a tween that replaces another halfway
// continues without a jump. The target is held weakly: once destroyed it is skipped, and the tween
// does not keep it alive.
std::shared_ptr<engine::ui::Tween> ScaleTween(const std::shared_ptr<engine::Component>& owner,
                                              const std::shared_ptr<engine::Object>& target, glm::vec3 to, float duration) {
  // One tween drives the fraction from the current scale to the target.
  const glm::vec3 from = target->localScale;
  auto t = std::make_shared<float>(0.0f);
  std::weak_ptr<engine::Object> weak = target;
  return engine::ui::Tween::To(
      owner, [t] { return *t; },
      [t, weak, from, to](float v) {
        *t = v;
        if (auto o = weak.lock()) o->localScale = from + (to - from) * v;
      },
      1.0f, duration);
}
}  // namespace

// ---- marker ----

glm::vec2 FloorPlanWarp::MarkerAnchor(float longitude, float latitude, float pictureAspect, float rectAspect) {
  // Longitude -180..180 and latitude -90..90 map to 0..1, clamped at the edges. The picture keeps
  // its shape inside the rect, so one axis is squeezed towards the middle: a 2:1 picture in a
  // square rect gives c = 2, and latitude 90 moves from v = 1 to 0.75, the picture's top edge.
  float u = std::clamp(longitude + 180.0f, 0.0f, 360.0f) / 360.0f;
  float v = std::clamp(latitude + 90.0f, 0.0f, 180.0f) / 180.0f;
  const float c = rectAspect > 0 ? pictureAspect / rectAspect : 1.0f;
  if (c > 1)
    v = (v - 0.5f) / c + 0.5f;
  else
    u = (u - 0.5f) * c + 0.5f;
  return {u, v};
}

void FloorPlanWarp::InitializeForWarp(std::shared_ptr<::Warp> warp, std::shared_ptr<engine::ui::SpriteImage> planImage) {
  m_warp = std::move(warp);
  m_floorPlanImage = std::move(planImage);
  if (m_floorplanWarpImage && CustomContentManager::FloorplanSpot && CustomContentManager::FloorplanSpot->IsAlive())
    m_floorplanWarpImage->overrideSprite = CustomContentManager::FloorplanSpot;

  auto own = gameObject();
  own->localScale = glm::vec3(1.0f);
  own->localRotation = glm::quat(1, 0, 0, 0);
  auto rect = engine::ui::RectTransform::Of(own);
  float pictureAspect = 1, rectAspect = 1;
  if (m_floorPlanImage) {
    if (auto sprite = m_floorPlanImage->activeSprite(); sprite && sprite->texture() && sprite->texture()->Height() > 0)
      pictureAspect = static_cast<float>(sprite->texture()->Width()) / static_cast<float>(sprite->texture()->Height());
    const engine::Rect r = engine::ui::RectTransform::Of(m_floorPlanImage->gameObject())->LocalRect();
    if (r.height > 0) rectAspect = r.width / r.height;
  }
  const glm::vec2 uv = MarkerAnchor(m_warp->Longitude, m_warp->Latitude, pictureAspect, rectAspect);
  // Rect anchors count from the top-left corner.
  const glm::vec2 size = rect->offsetMax - rect->offsetMin;
  // Both anchors share one point and the old size is laid evenly around it, so the marker is
  // centred on its place. With uv.y = 0.75 the anchor lies a quarter of the way down.
  rect->anchorMin = rect->anchorMax = {uv.x, 1.0f - uv.y};
  rect->offsetMin = -size * 0.5f;
  rect->offsetMax = size * 0.5f;
  own->localPosition.z = -0.1f;

  if (m_pointFillProgressor) {
    m_pointFillProgressor->SetActive(true, false);
    // The marker owns the progressor, so a shared pointer to itself captured here would form a
    // cycle.
    std::weak_ptr<engine::Component> weak = weak_from_this();
    m_pointFillProgressor->E_OnProgressFilled += [weak] {
      auto self = std::static_pointer_cast<FloorPlanWarp>(weak.lock());
      if (engine::IsAlive(self)) self->UseWarp();
    };
  }
  SetLabel();
  m_button = own->GetComponent<engine::ui::Button>();
  if (m_button) {
    std::weak_ptr<engine::Component> weak = weak_from_this();
    m_button->onClick += [weak] {
      auto self = std::static_pointer_cast<FloorPlanWarp>(weak.lock());
      if (engine::IsAlive(self)) self->UseWarp();
    };
  }
}

void FloorPlanWarp::SetLabel() {
  if (!m_nameLabel) return;
  auto parent = m_nameLabel->gameObject()->parent();
  const std::string name = Name();
  if (name.empty()) {
    if (parent) parent->SetActive(false);
    return;
  }
  if (parent) parent->SetActive(true);
  const float width = engine::ui::RectTransform::Of(m_nameLabel->gameObject())->LocalRect().width;
  m_nameLabel->text = name;
  float preferred = engine::ui::PreferredSize(*m_nameLabel).x;
  // Each pass drops five characters and adds three dots, a net loss of two, and later passes drop
  // the old dots too: "Living room" (11) becomes "Living..." (9), "Livi..." (7), then "Li..." (5).
  // At five or fewer characters it gives up, so the loop ends.
  while (preferred > width) {
    if (StringExtensions::CharacterCount(m_nameLabel->text) <= 5)
      throw std::runtime_error("Invalid " + FullTypeName(typeid(FloorPlanWarp)) + " label length");
    m_nameLabel->text = StringExtensions::DropLastCharacters(m_nameLabel->text, 5) + "...";
    preferred = engine::ui::PreferredSize(*m_nameLabel).x;
  }
  if (m_labelBackground) {
    // The background is 3 units wider than the text on each side and is resized about its middle:
    // a text of 80 gives 86, 43 each way from mid.
    const float bg = std::clamp(preferred + 6.0f, 0.0f, width + 6.0f);
    auto r = engine::ui::RectTransform::Of(m_labelBackground->gameObject());
    const float mid = (r->offsetMin.x + r->offsetMax.x) * 0.5f;
    r->offsetMin.x = mid - bg * 0.5f;
    r->offsetMax.x = mid + bg * 0.5f;
  }
}

void FloorPlanWarp::OnPointerEnter(engine::ui::PointerEventData&) {
  if (m_isDestroying || (m_button && !m_button->interactable)) return;
  auto own = gameObject();
  if (own->parent()) own->SetSiblingIndex(static_cast<int>(own->parent()->children().size()) - 1);
  // Two live tweens would both write the dot's scale, so the old one is stopped first; the label's
  // alpha follows the same rule.
  if (dotTween_) dotTween_->Kill();
  if (m_centralPoint) dotTween_ = ScaleTween(shared_from_this(), m_centralPoint, m_pointHighlightScale, 0.5f);
  if (labelTween_) labelTween_->Kill();
  if (auto g = m_labelCanvasGroup)
    labelTween_ = engine::ui::Tween::To(shared_from_this(), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.5f);
}

void FloorPlanWarp::OnPointerExit(engine::ui::PointerEventData&) {
  if (!m_isDestroying) PointerExitBehaviour();
}

// Shared by a real pointer exit and by ShortLock, which hides the label after use even if the
// pointer still rests on the marker.
void FloorPlanWarp::PointerExitBehaviour() {
  if (dotTween_) dotTween_->Kill();
  if (m_centralPoint) dotTween_ = ScaleTween(shared_from_this(), m_centralPoint, m_pointDefaultScale, 0.5f);
  if (labelTween_) labelTween_->Kill();
  if (auto g = m_labelCanvasGroup)
    labelTween_ = engine::ui::Tween::To(shared_from_this(), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.0f, 0.5f);
}

// E_Used comes last because a handler may install another plan, which calls DestroyWarp on this
// marker. The local copy keeps the warp alive while the handlers run.
void FloorPlanWarp::UseWarp() {
  StartCoroutine(ShortLock());
  StartCoroutine(PulseDot());
  auto warp = m_warp;
  E_Used(warp);
}

// Turns the dwell off for kLockPeriod seconds so a gaze resting on the marker does not use it
// again at once. The button is left alone, so clicks still count during the lock.
engine::Routine FloorPlanWarp::ShortLock() {
  std::weak_ptr<engine::Component> weak = weak_from_this();
  if (m_pointFillProgressor) m_pointFillProgressor->SetActive(false, true);
  PointerExitBehaviour();
  co_await engine::WaitSeconds{static_cast<float>(kLockPeriod)};
  auto self = std::static_pointer_cast<FloorPlanWarp>(weak.lock());
  if (engine::IsAlive(self) && engine::IsAlive(self->m_pointFillProgressor) && !self->m_isDestroying)
    self->m_pointFillProgressor->SetActive(true, false);
}

// Grows the dot to 1.2 times the highlight scale and settles at the highlight scale; with the
// default 1.3 the peak is 1.56. Values needed after the wait are copied into locals, since the
// marker may be gone by then.
engine::Routine FloorPlanWarp::PulseDot() {
  if (!m_centralPoint) co_return;
  std::weak_ptr<engine::Component> weak = weak_from_this();
  auto point = m_centralPoint;
  const glm::vec3 high = m_pointHighlightScale;
  if (dotTween_) dotTween_->Kill();
  dotTween_ = ScaleTween(shared_from_this(), point, high * 1.2f, 0.2f);
  co_await engine::WaitSeconds{0.2f};
  auto self = std::static_pointer_cast<FloorPlanWarp>(weak.lock());
  if (!engine::IsAlive(self)) co_return;
  if (self->dotTween_) self->dotTween_->Kill();
  self->dotTween_ = ScaleTween(self, point, high, 0.2f);
}

// The flag makes a second call do nothing and blocks pointer highlights while the marker shrinks.
// The object is destroyed only when the tween completes, after UnloadPlan has already cleared
// m_warps.
void FloorPlanWarp::DestroyWarp() {
  if (m_isDestroying) return;
  m_isDestroying = true;
  if (m_pointFillProgressor) m_pointFillProgressor->SetActive(false, false);
  auto own = gameObject();
  std::weak_ptr<engine::Object> weak = own;
  ScaleTween(shared_from_this(), own, glm::vec3(0.0f), 0.4f)->OnComplete([weak] {
    if (auto o = weak.lock()) engine::Destroy(o);
  });
}

// ---- panel ----

bool FloorPlanViewer::IsShowingFloorplan() { return HasInstance() && Instance()->m_isOpen; }

// OnDestroy removes the back-key callback by its key. The menu action keeps no key, so its weak
// pointer is what makes a late call do nothing once the viewer is gone.
void FloorPlanViewer::InitializeInstance() {
  if (m_planImage) m_planCanvasGroup = m_planImage->gameObject()->GetComponent<engine::ui::CanvasGroup>();
  std::weak_ptr<engine::Component> weak = weak_from_this();
  backKey_ = BackButtonController::CloseFloorplanAction.Add([weak] {
    auto self = std::static_pointer_cast<FloorPlanViewer>(weak.lock());
    if (engine::IsAlive(self) && self->m_isOpen) self->Close();
  });
  BurgerMenuCBD::RegisterAction("floorplan", [weak] {
    auto self = std::static_pointer_cast<FloorPlanViewer>(weak.lock());
    if (engine::IsAlive(self)) self->Toggle();
  });
  if (m_FloorplanCanvas) m_FloorplanCanvas->SetActive(false);
}

// The sprite override goes before the picture is released, so the image does not keep pointing at
// a released texture. OpenedFloorplan is static and outlives the viewer, so a panel destroyed
// while open must clear it here; Close, with its fade and events, is not run.
void FloorPlanViewer::OnDestroy() {
  BackButtonController::CloseFloorplanAction.Remove(backKey_);
  // The installed plan's picture was loaded by this viewer and goes with it.
  if (m_planImage) m_planImage->overrideSprite.reset();
  if (_currentMiniMap) TextureUnloader::ReleasePicture(_currentMiniMap->Image);
  _currentMiniMap.reset();
  if (m_isOpen) BackButtonController::OpenedFloorplan = false;
  MonoSingleton::OnDestroy();
}

// Leaves _currentMiniMap pointing at the unloaded plan, so the caller must replace it at once, as
// SetPlan does.
void FloorPlanViewer::UnloadPlan() {
  if (m_planImage) m_planImage->overrideSprite.reset();
  if (_currentMiniMap) _currentMiniMap->UnloadFromMemory();
  for (auto& marker : m_warps)
    if (engine::IsAlive(marker)) marker->DestroyWarp();
  m_warps.clear();
}

void FloorPlanViewer::SetPlan(const std::shared_ptr<MiniMap>& miniMap) {
  // Compared by pointer: setting the same mini map object again keeps the picture and markers, and
  // setting null twice does nothing.
  if (miniMap == _currentMiniMap) return;
  UnloadPlan();
  _currentMiniMap = miniMap;
  // Listeners run before the picture is loaded and the markers exist, so they can rely on
  // HasFloorplan but not on m_warps.
  E_OnFloorplanSet(miniMap != nullptr);
  BurgerMenuCBD::ConditionMet("floorplan", miniMap != nullptr);
  if (!miniMap) {
    Close();
    return;
  }
  // The texture is read back straight after the call, so a load that has not finished by then
  // counts as failed: a warning is logged and the markers are still placed.
  if (!miniMap->Image || !miniMap->Image->Texture()) miniMap->LoadToMemory();
  auto texture = miniMap->Image ? miniMap->Image->Texture() : nullptr;
  if (m_planImage) {
    m_planImage->overrideSprite = texture ? engine::ui::Sprite::FromTexture(texture) : nullptr;
    if (!texture) engine::Log::Warning("floor plan picture not loaded: " + miniMap->Id());
  }
  if (!m_planImage) return;
  std::weak_ptr<engine::Component> weak = weak_from_this();
  for (auto& warp : miniMap->Warps) {
    if (!warp) continue;
    auto object = engine::Resources::Instantiate(m_floorplanWarpTemplate);
    if (!object) {
      engine::Log::Error("floor plan marker template missing: " + m_floorplanWarpTemplate);
      return;
    }
    object->SetParent(m_planImage->gameObject());
    auto marker = object->GetComponentInChildren<FloorPlanWarp>(true);
    try {
      if (!marker) throw std::runtime_error("marker template without its component");
      marker->InitializeForWarp(warp, m_planImage);
    } catch (const std::exception& e) {
      // One marker that cannot be shown does not take the others with it.
      engine::Log::Warning("floor plan marker " + warp->Id + " not shown: " + e.what());
      engine::DestroyImmediate(object);
      continue;
    }
    marker->E_Used += [weak](const std::shared_ptr<::Warp>& used) {
      auto self = std::static_pointer_cast<FloorPlanViewer>(weak.lock());
      if (engine::IsAlive(self)) self->E_WarpSelected(used);
    };
    m_warps.push_back(marker);
  }
}

// Flattens the view onto the ground plane and rescales it to length 1, so looking 60 degrees down
// does not bring the panel nearer. For a body facing +z, straight up and straight down both give
// (0, 0, 1).
glm::vec3 FloorPlanViewer::PanelDirection(const glm::quat& head) {
  auto flat = [](glm::vec3 v) {
    v.y = 0;
    return glm::length(v) > 0.00001f ? glm::normalize(v) : glm::vec3(0.0f);
  };
  const glm::vec3 forward = head * glm::vec3(0, 0, 1);
  glm::vec3 f = flat(forward);
  // Looking straight up or down the body faces where the top (down) or the bottom (up)
  // of the view points.
  if (f == glm::vec3(0.0f)) f = flat(head * glm::vec3(0, forward.y > 0 ? -1 : 1, 0));
  return f;
}

// Runs only from Open, so the panel stays where it appeared and does not follow the head. f has no
// height part, which puts the canvas at head height; an offset of 1 gives a distance of 0.98.
void FloorPlanViewer::UpdatePosition() {
  if (!m_FloorplanCanvas || !m_headTransform) return;
  const glm::vec3 f = PanelDirection(m_headTransform->rotation());
  const float d = (CameraController::VRMode ? m_cbdPositionOffset : m_nonVRPositionOffset) - 0.02f;
  m_FloorplanCanvas->SetPosition(m_headTransform->position() + f * d);
  if (f != glm::vec3(0.0f)) m_FloorplanCanvas->SetRotation(glm::quatLookAtLH(f, glm::vec3(0, 1, 0)));
}

void FloorPlanViewer::KillFades() {
  if (fade_) fade_->Kill();
  if (scale_) scale_->Kill();
  fade_.reset();
  scale_.reset();
}

// Does nothing without a plan. The new tweens start from the current alpha and scale, so reopening
// during a closing fade turns it round smoothly.
void FloorPlanViewer::Open() {
  if (!_currentMiniMap || m_isOpen) return;
  if (m_FloorplanCanvas) m_FloorplanCanvas->SetActive(true);
  m_isOpen = true;
  BackButtonController::OpenedFloorplan = true;
  UpdatePosition();
  // A close still fading would hide the panel at its end.
  KillFades();
  if (m_planImage) {
    auto planObject = m_planImage->gameObject();
    planObject->SetActive(true);
    scale_ = ScaleTween(shared_from_this(), planObject, glm::vec3(1.0f), kFade);
  }
  if (auto g = m_planCanvasGroup)
    fade_ = engine::ui::Tween::To(shared_from_this(), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, kFade);
  if (m_hudController) m_hudController->HideHUD();
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::FloorplanToggle>(true, SpotLinks::SelectedPanoId(),
                                                                   SpotLinks::SelectedGalleryId(), _currentMiniMap->Id()));
  SceneElementSessionEvents::RaiseHover(true, SceneElementSessionEvents::FloorPlan, "floorplan");
}

// Marks the panel closed at once but leaves hiding to the fade's end, since the objects must stay
// active while they fade. Without a canvas group there is no fade and the canvas is hidden
// immediately.
void FloorPlanViewer::Close() {
  if (!m_isOpen) return;
  m_isOpen = false;
  BackButtonController::OpenedFloorplan = false;
  KillFades();
  std::weak_ptr<engine::Component> weak = weak_from_this();
  if (auto g = m_planCanvasGroup) {
    fade_ = engine::ui::Tween::To(shared_from_this(), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.0f, kFade);
    fade_->OnComplete([weak] {
      auto self = std::static_pointer_cast<FloorPlanViewer>(weak.lock());
      if (!engine::IsAlive(self) || self->m_isOpen) return;
      if (self->m_planImage) self->m_planImage->gameObject()->SetActive(false);
      if (self->m_FloorplanCanvas) self->m_FloorplanCanvas->SetActive(false);
    });
  } else if (m_FloorplanCanvas) {
    m_FloorplanCanvas->SetActive(false);
  }
  if (m_planImage) scale_ = ScaleTween(shared_from_this(), m_planImage->gameObject(), glm::vec3(0.8f), kFade);
  std::optional<std::string> mapId;
  if (_currentMiniMap) mapId = _currentMiniMap->Id();
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::FloorplanToggle>(false, SpotLinks::SelectedPanoId(),
                                                                   SpotLinks::SelectedGalleryId(), mapId));
  SceneElementSessionEvents::RaiseHover(false, SceneElementSessionEvents::FloorPlan, "floorplan");
}

void FloorPlanViewer::Toggle() {
  if (m_isOpen)
    Close();
  else
    Open();
}

// Looks for a marker's name inside the spoken phrase and uses the first hit in plan order: "go to
// Hall" picks a marker named "hall".
bool FloorPlanViewer::HandleWarpUsedByName(const std::string& name) {
  if (!m_isOpen) return false;
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const std::string spoken = lower(name);
  for (auto& marker : m_warps) {
    if (!engine::IsAlive(marker)) continue;
    // Both sides ignore case; the name must be whole words of the speech ("hall" is not
    // in "shall"); a marker without a name matches nothing.
    if (!StringExtensions::ContainsWholeWord(spoken, lower(marker->Name()))) continue;
    KafkaAPI::LogEvent(std::make_shared<KafkaEvents::VoiceCommand>("Floorplan warp: " + name, true));
    marker->UseWarp();
    // Returning straight after UseWarp matters, as its handlers may install another plan and clear
    // m_warps under the loop.
    return true;
  }
  return false;
}

}  // namespace Varnok::Pano
