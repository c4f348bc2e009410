/*
 * Casts a ray from the pointer object in each physics step, publishes what it hits for the graphic
 * raycaster and the VR input module, and draws a cursor at the tip. FixedUpdate produces the hit
 * and tip position; Update passes them to LaserRectile, which turns hit and button changes into
 * cursor sizes and fades. The avatar pointer and the laser exclude each other through
 * _localAvatarPointerIsEnabled.
 */
#include "input/InputManagement/LaserPointer.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/Wait.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/InputManagement/PointerGraphicRaycaster.h"

namespace Varnok::InputManagement {

// ---- LaserRectile ----

float LaserRectile::size() const {
  auto o = gameObject();
  return o ? o->localScale.x : 0.0f;
}

void LaserRectile::SetSize(float s) {
  if (auto o = gameObject()) o->localScale = glm::vec3(s);
}

void LaserRectile::UpdateSprite(const glm::vec3& position, bool hit) {
  if (auto o = gameObject()) {
    o->SetPosition(position);
    auto cam = mainCamera ? mainCamera : engine::render::Camera::main();
    if (auto camObject = cam ? cam->gameObject() : nullptr) {
      const glm::vec3 toCamera = camObject->position() - position;
      // A camera sitting on the cursor gives no direction to normalize, so the old rotation stays.
      if (glm::dot(toCamera, toCamera) > 1e-12f)
        o->SetRotation(glm::quatLookAtLH(glm::normalize(-toCamera), camObject->rotation() * glm::vec3(0, 1, 0)));
    }
  }
  if (InputManager::inputButtonState()) {
    if (hit) {
      Press();
      // Leaves prevHit as it was before the press. If the press began before the target was
      // registered, the release frame still sees a change and fades the cursor in.
      return;
    }
    if (hit != prevHit) FadeOut();
  } else {
    if (isPressed) UnPress(hit);
    if (hit != prevHit) {
      if (hit)
        FadeIn();
      else
        FadeOut();
    }
  }
  prevHit = hit;
}

void LaserRectile::Press() {
  isPressed = true;
  SetSize(PressCursorScale);
}

void LaserRectile::UnPress(bool hit) {
  isPressed = false;
  SetSize(hit ? ShowCursorScale : HideCursorScale);
}

// Sizes are compared in whole thousandths, since each fade step covers only part of the remaining
// gap. With a hide scale of 0.25, a size of 0.2504 counts as faded out: both become 250.
bool LaserRectile::FadedIn() const {
  return static_cast<int>(size() * 1000) >= static_cast<int>(ShowCursorScale * 1000);
}
bool LaserRectile::FadedOut() const {
  return static_cast<int>(HideCursorScale * 1000) >= static_cast<int>(size() * 1000);
}

void LaserRectile::FadeIn() {
  // The running fade is stopped first, or two routines would pull the size in opposite directions.
  // A stopped routine cannot clear its own flag, so the opposite flag is cleared here.
  StopAllCoroutines();
  duringFadeOut = false;
  StartCoroutine(Fade(true));
}

void LaserRectile::FadeOut() {
  StopAllCoroutines();
  duringFadeIn = false;
  StartCoroutine(Fade(false));
}

void LaserRectile::Hide() {
  StopAllCoroutines();
  duringFadeIn = duringFadeOut = isPressed = false;
  // Forgetting the last hit makes the next one count as new, so the cursor fades in again.
  prevHit = false;
  SetSize(HideCursorScale);
}

engine::Routine LaserRectile::Fade(bool in) {
  (in ? duringFadeIn : duringFadeOut) = true;
  while (true) {
    if (in ? FadedIn() : FadedOut()) {
      // Snaps to the exact scale, removing what the rounded comparison left over.
      SetSize(in ? ShowCursorScale : HideCursorScale);
      (in ? duringFadeIn : duringFadeOut) = false;
      co_return;
    }
    const float target = in ? ShowCursorScale : HideCursorScale;
    const float s = size();
    // Moves a share of the remaining gap each frame: at a speed of 10 and a 0.02 s frame, 20
    // percent. The clamp makes a very long frame land on the target instead of passing it.
    SetSize(s + (target - s) * std::clamp(engine::Time::deltaTime() * FadingSpeed, 0.0f, 1.0f));
    co_await engine::NextFrame{};
  }
}

// ---- LaserPointer ----

void LaserPointer::Awake() {
  instance = std::static_pointer_cast<LaserPointer>(shared_from_this());
  if (!_camera) _camera = engine::render::Camera::main();
}

void LaserPointer::Start() {
  if (cursor) cursor->UpdateSprite(PointerTipPosition, IsOverObject);
}

// Switching the avatar pointer on disables the laser at once. Switching it off only lifts the
// block; the laser returns with the next Enable call.
void LaserPointer::SetLocalAvatarPointerIsEnabled(bool enabled) {
  if (enabled == _localAvatarPointerIsEnabled) return;
  _localAvatarPointerIsEnabled = enabled;
  if (enabled)
    if (auto i = Instance()) i->Disable();
}

void LaserPointer::Enable(bool) {
  if (_localAvatarPointerIsEnabled) return;
  if (hasInputFocus) {
    SetEnabled(true);
    if (cursor)
      if (auto o = cursor->gameObject()) o->SetActive(true);
    if (TransparentSpotRaycaster) TransparentSpotRaycaster->SetEnabled(true);
  } else {
    // Without input focus only the beam and cursor are hidden; the component's own enabled state
    // is not touched.
    if (laserBeam) laserBeam->SetActive(false);
    if (cursor)
      if (auto o = cursor->gameObject()) o->SetActive(false);
  }
}

void LaserPointer::Disable() {
  IsOverObject = false;
  CurrentRaycast = {};
  // Publishes the cleared hit before switching off, so the graphic raycaster does not keep the
  // last target.
  PublishHit();
  SetEnabled(false);
  if (cursor)
    if (auto o = cursor->gameObject()) o->SetActive(false);
}

void LaserPointer::OnTrackingAcquired() {
  // Acts once per loss: the flag is cleared before the laser is enabled again.
  if (!trackingWasLost) return;
  trackingWasLost = false;
  Enable(false);
}

void LaserPointer::PublishHit() {
  PointerGraphicRaycaster::LaserHit.IsOverObject = IsOverObject;
  PointerGraphicRaycaster::LaserHit.Object =
      IsOverObject && CurrentRaycast.collider ? CurrentRaycast.collider->gameObject() : nullptr;
}

void LaserPointer::FixedUpdate() {
  auto o = gameObject();
  if (!o) return;
  const glm::vec3 origin = o->position();
  glm::vec3 direction = o->forward();
  const float length = glm::length(direction);
  // A degenerate forward vector becomes zero instead of being divided by almost nothing.
  direction = length > 1e-5f ? direction / length : glm::vec3(0.0f);
  PointerRay.origin = origin;
  PointerRay.direction = direction;

  auto hit = engine::ui::Physics::Raycast(PointerRay, maxLength, _raycastLayers);
  // The transparent layers are tried only when the first cast misses, so a hit on the normal
  // layers wins even if a transparent object is nearer.
  if (!hit) hit = engine::ui::Physics::Raycast(PointerRay, maxLength, _transparentRaycastLayers);
  IsOverObject = hit.has_value();
  CurrentRaycast = hit.value_or(engine::ui::RaycastHit{});
  PublishHit();

  // With no hit the tip floats at full ray length, so the cursor still has a place.
  PointerTipPosition = IsOverObject ? CurrentRaycast.point : origin + direction * maxLength;
  if (_camera) PointerTipScreenPosition = _camera->WorldToScreenPoint(PointerTipPosition);
  if (_vrInputModule)
    _vrInputModule->LaserPointerInput = {PointerTipScreenPosition.x,
                                         static_cast<float>(engine::Screen::height()) - PointerTipScreenPosition.y};
}

void LaserPointer::Update() {
  if (cursor) cursor->UpdateSprite(PointerTipPosition, IsOverObject);
}

void LaserPointer::ResetStatics() {
  instance.reset();
  IsOverObject = false;
  CurrentRaycast = {};
  _localAvatarPointerIsEnabled = false;
}

}  // namespace Varnok::InputManagement
