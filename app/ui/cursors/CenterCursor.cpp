/*
 * Runs two cursors that decide each frame whether they point at something and start a fade when
 * the answer changes. NonVRCenterCursor casts its own ray and fades by scaling its object, with at
 * most one fade routine alive. Pano::Pointer takes its hit from LaserPointer and fades opacity,
 * through the canvas group if there is one and through the image otherwise. Both remember the last
 * decision, so an unchanged state does not restart a fade; only an open HUD makes the first one
 * call FadeOut every frame.
 */
#include "ui/cursors/CenterCursor.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Physics.h"
#include "foundation/startup/VrDevice.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LaserPointer.h"
#include "ui/hud/HudOpenState.h"
#include "ui/menus/RadialMenu.h"

namespace Varnok {

using InputManagement::InputManager;
using InputManagement::LaserPointer;

namespace {
// Whole ten-thousandths, as the fades compare them (in float arithmetic, so 0.0004f counts
// as 4).
int TenThousandths(float v) { return static_cast<int>(v * 10000.0f); }
}  // namespace

// ---- NonVRCenterCursor ----

std::shared_ptr<engine::render::Camera> NonVRCenterCursor::Cam() const {
  return mainCamera ? mainCamera : engine::render::Camera::main();
}

// Reads x alone because the fades write the same value to the three axes.
float NonVRCenterCursor::scale() const {
  auto o = gameObject();
  return o ? o->localScale.x : 0.0f;
}

// Both tests truncate: a scale of 0.00035 counts as 3 and is not yet faded in against 4, while
// 0.00009 counts as 0 and is already faded out.
bool NonVRCenterCursor::FadedIn() const { return TenThousandths(scale()) >= TenThousandths(ShowCursorScale); }
bool NonVRCenterCursor::FadedOut() const { return TenThousandths(HideCursorScale) >= TenThousandths(scale()); }

void NonVRCenterCursor::LerpSizeToValue(float scaleTarget) {
  float s = scale();
  s += (scaleTarget - s) * std::clamp(engine::Time::deltaTime() * FadingSpeed, 0.0f, 1.0f);
  gameObject()->localScale = glm::vec3(s);
}

// A stopped routine cannot clear its own flag, so the opposite direction's flag is cleared here;
// Fade sets the flag for this one.
void NonVRCenterCursor::FadeIn() {
  StopAllCoroutines();
  duringFadeOut = false;
  StartCoroutine(Fade(true));
}

void NonVRCenterCursor::FadeOut() {
  StopAllCoroutines();
  duringFadeIn = false;
  StartCoroutine(Fade(false));
}

void NonVRCenterCursor::Hide() {
  StopAllCoroutines();
  duringFadeIn = duringFadeOut = false;
  prevWasOverObject = false;
  gameObject()->localScale = glm::vec3(HideCursorScale);
}

engine::Routine NonVRCenterCursor::Fade(bool in) {
  bool& flag = in ? duringFadeIn : duringFadeOut;
  const float target = in ? ShowCursorScale : HideCursorScale;
  flag = true;
  for (;;) {
    if (in ? FadedIn() : FadedOut()) {
      // The tests can pass slightly before the target is reached, so the scale is set to it
      // exactly.
      gameObject()->localScale = glm::vec3(target);
      flag = false;
      co_return;
    }
    LerpSizeToValue(target);
    co_await engine::NextFrame{};
  }
}

// Flips y for the input module: on a screen 1080 high, a point 300 above the bottom becomes 780
// from the top.
void NonVRCenterCursor::PublishScreenPoint() {
  auto cam = Cam();
  if (!cam) return;
  const glm::vec3 p = cam->WorldToScreenPoint(gameObject()->position());
  // The input module's points have their origin at the top left.
  HaxInputModule::_centerPosOverride = {p.x, static_cast<float>(engine::Screen::height()) - p.y};
}

void NonVRCenterCursor::Start() {
  // Deactivating the object does not end the method, so the scale and flags below are set in VR
  // mode too.
  if (InputManager::CBD_VRMode) gameObject()->SetActive(false);
  PublishScreenPoint();
  gameObject()->localScale = glm::vec3(HideCursorScale);
  duringFadeIn = duringFadeOut = false;
}

void NonVRCenterCursor::Update() {
  if (HudOpenState::IsOpen) {
    prevWasOverObject = false;
    FadeOut();
    return;
  }
  PublishScreenPoint();
  auto o = gameObject();
  const glm::vec3 forward = o->forward();
  PointerRay.origin = o->position();
  // A near-zero forward vector gives a zero direction, as normalizing it would divide by zero.
  PointerRay.direction = glm::length(forward) < 0.00001f ? glm::vec3(0.0f) : glm::normalize(forward);
  const bool over = engine::ui::Physics::Raycast(PointerRay, 10, _raycastLayers).has_value();
  if (over != prevWasOverObject) {
    if (over)
      FadeIn();
    else
      FadeOut();
  }
  prevWasOverObject = over;
}

// ---- Pano::Pointer ----

namespace Pano {

void Pointer::TestIfCursorShouldBeLocked() {
  if (shouldLockCursor) engine::Cursor::lockState = engine::CursorLockMode::Locked;
}

void Pointer::Start() {
  auto o = gameObject();
  // Update multiplies this stored scale anew each frame; starting from the current scale instead
  // would compound it.
  _initialScale = o->localScale;
  if (!_canvasGroup) _canvasGroup = GetComponent<engine::ui::CanvasGroup>();
  _pointerImage = o->GetComponentInChildren<engine::ui::Image>(true);
  if (_pointerImage) _pointerImage->SetAlpha(0);
  TestIfCursorShouldBeLocked();
  if (VrDevice::IsNonVRWinClient()) {
    _isVisible = false;
    if (_canvasGroup) _canvasGroup->alpha = 0;
    // Disabled here, and the method returns before the image's alpha is raised from 0.
    SetEnabled(false);
    return;
  }
  // Matches the fade-in started below, so a first Update with nothing to show sees a change and
  // fades the reticle out.
  _isVisible = true;
  // The image fades in once; from then on the canvas group shows and hides the reticle
  // (fading the group alone would leave the image unseen for good).
  StopCoroutine(_fade);
  _fade = StartCoroutine(CrossFade(1));
}

void Pointer::FadeTo(float alpha) {
  if (_canvasGroup) {
    // The running tween is stopped first, or two of them would write the same alpha.
    if (_tween) _tween->Kill();
    // The tween's callbacks hold the group itself and so do not reach through this component.
    auto group = _canvasGroup;
    _tween = engine::ui::Tween::To(
        std::static_pointer_cast<engine::Component>(shared_from_this()), [group] { return group->alpha; },
        [group](float a) { group->alpha = a; }, alpha, fadeDuration);
    return;
  }
  StopCoroutine(_fade);
  _fade = StartCoroutine(CrossFade(alpha));
}

// Starts from the image's present alpha, so a fade cut short is continued without a jump. From 1
// to 0 over 0.2 s, the alpha is 0.75 after 0.05 s. A duration of zero skips the loop, and with it
// the division, and sets the final alpha directly.
engine::Routine Pointer::CrossFade(float alpha) {
  auto image = _pointerImage;
  if (!image) co_return;
  const float from = image->alpha();
  float t = 0;
  while (t < fadeDuration) {
    t += engine::Time::unscaledDeltaTime();
    image->SetAlpha(from + (alpha - from) * std::min(1.0f, t / fadeDuration));
    co_await engine::NextFrame{};
  }
  image->SetAlpha(alpha);
}

void Pointer::Update() {
  auto laser = LaserPointer::Instance();
  const bool laserOn = laser && laser->isActiveAndEnabled();
  const bool overObject = laserOn && LaserPointer::IsOverObject;
  // ForceVisible stands in for a hit only; a paused app or an open radial menu still hides the
  // reticle.
  const bool hide = _forceInactive || !(overObject || ForceVisible) || RadialMenuController::MenuActive;
  // Equal values mean that the shown state contradicts the wanted one: visible while hide is true,
  // or hidden while it is false.
  if (_isVisible == hide) {
    _isVisible = !hide;
    FadeTo(hide ? 0.0f : 1.0f);
  }

  auto cam = mainCamera ? mainCamera : engine::render::Camera::main();
  const float nearPlane = cam ? cam->nearClipPlane : 0.0f;
  auto manager = InputManager::HasInstance() ? InputManager::Instance() : nullptr;
  const float distance = manager ? manager->Distance : 0.0f;
  auto o = gameObject();
  // The laser tip takes precedence. Otherwise the reticle stops 2% short of the summed distance: 2
  // plus a near plane of 0.1 places it at 2.058. With neither laser nor head it stays where it
  // was.
  if (laserOn)
    o->SetPosition(laser->PointerTipPosition);
  else if (head)
    o->SetPosition(head->position() + head->forward() * (distance + nearPlane) * 0.98f);
  if (auto camObject = cam ? cam->gameObject() : nullptr) {
    // Facing the camera: its forward is the camera's, reversed.
    const glm::vec3 f = -camObject->forward();
    // Using the camera's own up vector makes the reticle roll with the view.
    o->SetRotation(glm::quatLookAtLH(f, camObject->rotation() * glm::vec3(0, 1, 0)));
  }
  if (RadialMenuController::MenuActive || !shouldScalePointer) return;
  // Scale grows in proportion to distance: a starting scale of 0.0005 at 2 + 0.1 units gives
  // 0.00105 with a multiplier of 1.
  o->localScale = _initialScale * scaleMultiplier * (distance + nearPlane);
}

}  // namespace Pano
}  // namespace Varnok
