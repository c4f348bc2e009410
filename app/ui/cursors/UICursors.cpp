/*
 * Places a spinning cursor over the UI element being hit, tells a held press from a drag, and
 * picks a mouse cursor by screen height. CursorController's ShowCursor follows the input state
 * through two subscriptions, and PlaceCursor reads it on each call. UIDragController starts a hold
 * timer on a press: a drag before the threshold claims the gesture, while a longer hold starts
 * manual input instead. OnUp clears that state for the next press.
 */
#include "ui/cursors/UICursors.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/StateManager.h"

namespace Varnok::UI {

using InputManagement::InputManager;

void CursorController::Start() {
  std::weak_ptr<CursorController> weak = std::static_pointer_cast<CursorController>(shared_from_this());
  // Only these two transitions change ShowCursor; a change to or from another state leaves it as
  // it was. The callbacks hold weak references, so they do nothing once the controller is gone.
  StateManager::SubscribeToStateChangeEvent("Default", "HUD", [weak] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->ShowCursor = c->isCursorActive;
  });
  StateManager::SubscribeToStateChangeEvent("HUD", "Default", [weak] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->ShowCursor = false;
  });
}

void CursorController::PlaceCursor(const engine::ui::PointerEventData& pointerData) {
  if (!CursorObject) return;
  const auto& hit = pointerData.pointerCurrentRaycast;
  const auto target = hit.gameObject;
  const bool active = ShowCursor && target;
  CursorObject->SetActive(active);
  if (!active) return;
  auto camera = hit.module ? hit.module->eventCamera() : nullptr;
  if (!camera) camera = engine::render::Camera::main();
  auto camObject = camera ? camera->gameObject() : nullptr;
  if (!camObject) return;
  // The hit distance is extended by the near plane, 1.9 + 0.1 = 2 units for example, and measured
  // along the camera's forward axis.
  const float d = hit.distance + camera->nearClipPlane;
  CursorObject->SetPosition(camObject->position() + camObject->forward() * d);
  const glm::quat look = glm::quatLookAtLH(target->forward(), glm::vec3(0, 1, 0));
  const float spin = CursorAngularVelocity * static_cast<float>(engine::Time::time());
  // The spin is applied before the look rotation and so turns the cursor about its own z axis. At
  // 90 degrees per second it has turned 180 after 2 seconds.
  CursorObject->SetRotation(look * glm::angleAxis(glm::radians(spin), glm::vec3(0, 0, 1)));
}

void UIDragController::OnDown() {
  // With XR enabled manual input starts at once. The timer is never armed, so OnDrag ignores the
  // moves of that press.
  if (engine::XRSettings::enabled) {
    if (InputManager::HasInstance()) InputManager::Instance()->ManualInputStart();
    return;
  }
  trackInputHoldTime = true;
}

void UIDragController::Update() {
  if (!trackInputHoldTime || isDragging) return;
  inputHoldTime += engine::Time::unscaledDeltaTime();
  if (inputHoldTime > inputNonDragHoldTreshold) {
    // Ends tracking without setting isDragging, so later drag events of the same press are
    // dropped.
    trackInputHoldTime = false;
    if (InputManager::HasInstance()) InputManager::Instance()->ManualInputStart();
  }
}

// The first drag event while the timer runs turns the press into a drag, even when data is null;
// the event itself is raised only with data.
void UIDragController::OnDrag(engine::ui::PointerEventData* data) {
  if (trackInputHoldTime) {
    trackInputHoldTime = false;
    isDragging = true;
  } else if (!isDragging) {
    return;
  }
  if (data) OnDragEvent(*data);
}

void UIDragController::OnUp() {
  trackInputHoldTime = false;
  isDragging = false;
  inputHoldTime = 0;
}

}  // namespace Varnok::UI

namespace Varnok {

// A height of 1080 selects cursorS; 2160 and above selects cursorM.
void MouseCursor::Start() { cursor = engine::Screen::height() < 2160 ? cursorS : cursorM; }

}  // namespace Varnok
