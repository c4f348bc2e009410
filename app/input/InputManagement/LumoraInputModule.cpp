/*
 * Turns the laser tip and a pressed flag into UI pointer events. Process calls ProcessMouseEvent,
 * which asks the virtual GetMousePointerEventData for the pointer: the base version fills in
 * position, delta and raycast, and the LumoraInputModule override adds the press edges. The result
 * then goes through press, move and drag handling in that order.
 */
#include "input/InputManagement/LumoraInputModule.h"

#include "engine/render/Camera.h"
#include "input/InputManagement/CbdVRMode.h"

namespace Varnok {

using engine::ui::RaycastResult;

RaycastResult LumoraPointerInputModule::SortAndFindClosestRaycast(const std::vector<RaycastResult>& results) {
  const RaycastResult* best = nullptr;
  for (auto& r : results) {
    // Orders 0, 5, 5 and -100 give the first 5. When no entry qualifies, the default result is
    // returned.
    if (!r.gameObject || r.sortingOrder <= -100) continue;
    if (!best || r.sortingOrder > best->sortingOrder) best = &r;
  }
  return best ? *best : RaycastResult{};
}

RaycastResult LumoraPointerInputModule::PressTargetAt(glm::vec2) {
  engine::ui::PointerEventData data;
  data.position = LaserPointerInput;
  return SortAndFindClosestRaycast(RaycastAllFor(data));
}

LumoraPointerInputModule::MouseButtonState LumoraPointerInputModule::GetMousePointerEventData(int id) {
  bool created = false;
  MouseButtonState state;
  state.data = GetPointerData(id, true, &created);
  auto& data = *state.data;
  data.Reset();
  // Must precede the position assignment below, or the difference would be zero. A newly created
  // record has no earlier position to measure from, so its delta is zero.
  data.delta = created ? glm::vec2(0.0f) : LaserPointerInput - data.position;
  data.position = LaserPointerInput;
  data.scrollDelta = {0, 0};
  data.button = engine::ui::InputButton::Left;
  data.pointerCurrentRaycast = SortAndFindClosestRaycast(RaycastAllFor(data));
  return state;
}

void StandaloneLumoraInputModule::ProcessMouseEvent(int id) {
  auto state = GetMousePointerEventData(id);
  auto& data = *state.data;
  focused_ = data.pointerCurrentRaycast.gameObject;
  CurrentRaycastResult = data.pointerCurrentRaycast;
  ProcessTouchPress(data, state.pressedThisFrame, state.releasedThisFrame);
  ProcessMove(data);
  ProcessDrag(data);
}

bool LumoraInputModule::CustomControllerButtonState() {
  auto i = Instance();
  return i && i->pressedDown;
}

void LumoraInputModule::SetCustomControllerButtonState(bool pressed) {
  if (auto i = Instance()) i->pressedDown = pressed;
}

void LumoraInputModule::Awake() {
  instance = std::static_pointer_cast<LumoraInputModule>(shared_from_this());
  if (!mainEventCamera) mainEventCamera = engine::render::Camera::main();
  CurrentRaycastResult = StandaloneLumoraInputModule::CurrentRaycastResult;
}

void LumoraInputModule::OnDisable() {
  // VR mode needs this module; only leaving VR mode may switch it off.
  if (InputManagement::CbdVRMode::On) SetEnabled(true);
}

void LumoraInputModule::Process(const engine::ui::PointerFrame&) {
  ProcessMouseEvent(kMouseLeftId);
  // The unqualified name is this class's static, which hides the inherited member, so the source
  // has to be qualified.
  CurrentRaycastResult = StandaloneLumoraInputModule::CurrentRaycastResult;
  // Stored last, because GetMousePointerEventData compares the two flags during ProcessMouseEvent;
  // stored earlier, they would be equal and no edge would be seen. A press held over three calls
  // reports pressed in the first only, and released in the call after pressedDown goes false.
  pressedLastFrame = pressedDown;
}

LumoraPointerInputModule::MouseButtonState LumoraInputModule::GetMousePointerEventData(int id) {
  auto state = LumoraPointerInputModule::GetMousePointerEventData(id);
  if (id == kMouseLeftId) {
    state.pressedThisFrame = pressedDown && !pressedLastFrame;
    state.releasedThisFrame = !pressedDown && pressedLastFrame;
  }
  return state;
}

}  // namespace Varnok
