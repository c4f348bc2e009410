/*
 * Runs one frame of flat-mode pointer handling: it reads touch 0, refreshes both pointers'
 * raycasts, settles on a press which pointer owns the touch, and sends press, move and drag to
 * that one alone. The two processing flags carry the decision from press to release, and
 * PressTargetAt applies the same rule without changing them.
 */
#include "input/InputManagement/HaxInputModule.h"

#include "engine/platform/Input.h"

namespace Varnok {

void HaxInputModule::Process(const engine::ui::PointerFrame&) {
  auto es = engine::ui::EventSystem::current();
  if (es && !es->isFocused()) return;

  if (es)
    if (auto selected = es->currentSelectedGameObject())
      if (auto h = engine::ui::HandlerOn<engine::ui::IUpdateSelectedHandler>(selected)) h->OnUpdateSelected();

  bool pressed = false, released = false;
  // Without a direct touch the touch pointer rests at the centre point.
  glm::vec2 touchPosition = _centerPosOverride;
  if (engine::Input::touchCount() > 0) {
    const engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.type != engine::TouchType::Indirect) {
      pressed = touch.phase == engine::TouchPhase::Began;
      released = touch.phase == engine::TouchPhase::Canceled || touch.phase == engine::TouchPhase::Ended;
      touchPosition = touch.position;
    }
  }

  bool centerCreated = false, touchCreated = false;
  auto centerData = GetPointerData(kCenterPointerId, true, &centerCreated);
  // Both pointers are updated before the choice below, which needs the centre pointer's fresh
  // raycast.
  UpdatePointer(*centerData, _centerPosOverride, centerCreated);
  auto touchData = GetPointerData(kTouchPointerId, true, &touchCreated);
  UpdatePointer(*touchData, touchPosition, touchCreated);

  if (pressed) {
    if (UseCenterPointer && !_processingTouchPointer) {
      auto target = centerData->pointerCurrentRaycast.gameObject;
      _processingCenterPointer = target != nullptr && target->tag != kIgnoreTag;
    }
    if (UseTouchPointer) _processingTouchPointer = !_processingCenterPointer;
    // Clears the movement from the jump to the finger's position, so that a new press does not
    // start with a drag.
    touchData->delta = {0, 0};
    touchData->scrollDelta = {0, 0};
  }

  std::shared_ptr<engine::ui::PointerEventData> acting;
  if (_processingTouchPointer)
    acting = touchData;
  else if (UseCenterPointer)
    acting = centerData;
  if (acting) {
    ProcessTouchPress(*acting, pressed, released);
    if (released) {
      // A released pointer is dropped, so the next frame creates its data afresh.
      RemovePointerData(acting);
    } else {
      ProcessMove(*acting);
      ProcessDrag(*acting);
    }
    CurrentRaycastResult = acting->pointerCurrentRaycast;
  }

  // Cleared only after the release has gone to the acting pointer, since the choice above reads
  // these flags.
  if (released) _processingTouchPointer = _processingCenterPointer = false;
}

engine::ui::RaycastResult HaxInputModule::PressTargetAt(glm::vec2 screenPoint) {
  if (UseCenterPointer && !_processingTouchPointer) {
    auto center = BaseInputModule::PressTargetAt(_centerPosOverride);
    if (center.gameObject && center.gameObject->tag != kIgnoreTag) return center;
  }
  if (!UseTouchPointer) return {};
  return BaseInputModule::PressTargetAt(screenPoint);
}

}  // namespace Varnok
