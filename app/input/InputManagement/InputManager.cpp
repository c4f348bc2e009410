/*
 * Runs a small state machine over touch 0: a start sets _isDuringInput, _inputHoldTime grows while
 * it is set, and the finish clears both. Update classifies the raycast target first, because the
 * start test and the event arguments use the result. Swipes bypass this machine and go straight to
 * the E_Swiped listeners. Refresh has to be called after CBD_VRMode changes, as Update does not
 * switch the modules itself.
 */
#include "input/InputManagement/InputManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/InputManagement/StateManager.h"

namespace Varnok::InputManagement {

namespace {
bool TouchInPhase(std::initializer_list<engine::TouchPhase> phases) {
  // Without a touch no phase matches, so every phase query is false.
  if (engine::Input::touchCount() < 1) return false;
  const auto phase = engine::Input::GetTouch(0).phase;
  return std::find(phases.begin(), phases.end(), phase) != phases.end();
}
}  // namespace

bool InputManager::inputBegan() { return TouchInPhase({engine::TouchPhase::Began}); }
bool InputManager::inputEnd() { return TouchInPhase({engine::TouchPhase::Ended}); }
bool InputManager::inputButtonState() {
  return TouchInPhase({engine::TouchPhase::Began, engine::TouchPhase::Stationary});
}

void InputManager::InitializeInstance() {
  _uiLayerId = engine::LayerMask::NameToLayer("UI");
  BackButton = std::make_shared<BackButtonController>();
  Refresh();
}

void InputManager::Refresh() {
  if (!engine::ui::EventSystem::current()) return;
  auto hax = _haxInputModule;
  auto vr = std::static_pointer_cast<engine::ui::BaseInputModule>(_cbdVRInputModule);
  if (CBD_VRMode) {
    if (hax) {
      // The outgoing module is deactivated before it is disabled, and the other one is enabled
      // last, so the two are not enabled together.
      hax->DeactivateModule();
      hax->SetEnabled(false);
    }
    if (vr) vr->SetEnabled(true);
  } else {
    if (vr) {
      vr->DeactivateModule();
      // Leaving VR mode: the VR module lets itself be switched off only now.
      vr->SetEnabled(false);
    }
    if (hax) hax->SetEnabled(true);
  }
}

void InputManager::SetCBDUseCenterPointer(bool use) {
  if (_haxInputModule) _haxInputModule->UseCenterPointer = use;
}

void InputManager::ManualInputStart() {
  // Only leaves a request that the next HandleInputStarted takes up; it is ignored while an input
  // is already running.
  if (!_isDuringInput && !_manualInputStart) _manualInputStart = true;
}

void InputManager::ResetInputState() {
  _inputHoldTime = 0;
  _isDuringInput = false;
}

void InputManager::HandleSwipe(glm::vec2 v) {
  // The squared length is compared, so swipes shorter than 0.5 are dropped. This also keeps a zero
  // vector away from normalize.
  if (glm::dot(v, v) < 0.25f) return;
  const glm::vec2 n = glm::normalize(v);
  // The angle to the right-hand axis runs from 0 to 180 and loses the sign of y, which is why Up
  // and Down are told apart by v.y. For (0.6, 0.8) it is about 53 degrees, giving Up; (0.6, -0.8)
  // gives Down. The clamp keeps rounding errors out of acos.
  const float angle = glm::degrees(std::acos(std::clamp(n.x, -1.0f, 1.0f)));
  MoveDirection d;
  if (angle <= 45)
    d = MoveDirection::Right;
  else if (angle <= 135)
    d = v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
  else
    d = MoveDirection::Left;
  E_Swiped(d);
}

void InputManager::HandleGestureSwipe(MoveDirection direction) { E_Swiped(direction); }

void InputManager::Update() {
  // A running input is not ended here: _isDuringInput and the hold time stay as they are, and
  // HandleInputFinished settles them on the first frame after the freeze.
  if (ignoreInput || forceDisable) {
    SelectedObject = nullptr;
    IsOverUI = IsOverSpecialUI = IsOverNonInteractiveUI = false;
    return;
  }
  TestIfIsPointerOverUI();
  HandleInputStarted();
  HandleInputHeld();
  HandleInputFinished();
  if (BackButton) BackButton->ProcessButtonState();
}

void InputManager::TestIfIsPointerOverUI() {
  engine::ui::RaycastResult result;
  if (CBD_VRMode) {
    result = LumoraInputModule::CurrentRaycastResult;
    LumoraInputModule::SetCustomControllerButtonState(inputButtonState());
  } else {
    result = HaxInputModule::CurrentRaycastResult;
  }
  // The stored raycast can outlive its object, so a destroyed target counts as none.
  SelectedObject = engine::IsAlive(result.gameObject) ? result.gameObject : nullptr;
  IsOverUI = IsOverSpecialUI = IsOverNonInteractiveUI = IsOverTransparentSpot = false;
  if (!SelectedObject) return;
  Distance = result.distance;
  Normal = result.worldNormal;
  try {
    const int layer = SelectedObject->layer;
    const int dragLayer = engine::LayerMask::NameToLayer("SpecialUIDrag");
    const int dragAndTapLayer = engine::LayerMask::NameToLayer("SpecialUIDragAndTap");
    // The first match wins, so the tag is looked at only when the layer is none of the four named
    // ones.
    if (layer == _uiLayerId) {
      IsOverUI = true;
    } else if (layer == dragLayer) {
      SpecialUILayer = dragLayer;
      IsOverSpecialUI = true;
    } else if (layer == dragAndTapLayer) {
      SpecialUILayer = dragAndTapLayer;
      IsOverSpecialUI = true;
    } else if (layer == engine::LayerMask::NameToLayer("TransparentSpot")) {
      IsOverTransparentSpot = true;
    } else if (SelectedObject->tag == "NonInteractiveUI") {
      IsOverNonInteractiveUI = true;
    }
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("input target not classified: ") + e.what());
    // A failure halfway must not leave a partly classified target, so the flags go back to none.
    IsOverUI = IsOverSpecialUI = IsOverNonInteractiveUI = IsOverTransparentSpot = false;
  }
}

void InputManager::HandleInputStarted() {
  if (_isDuringInput) return;
  // A manual start needs no touch and also ignores IsOverUI; a touch has to begin this frame and
  // off the UI.
  if (!_manualInputStart && !(inputBegan() && !IsOverUI)) return;
  OnInputDetected();
  _manualInputStart = false;
  _isDuringInput = true;
  StateManager::HandleInput(InputType::Begin,
                            InputEventArgs(0, IsOverSpecialUI, IsOverSpecialUI ? SpecialUILayer : 0, false));
}

void InputManager::HandleInputHeld() {
  if (!_isDuringInput) return;
  // The time is sent before this frame is added, so the first Hold follows Begin in the same frame
  // with 0. At 0.02 s a frame the next ones carry 0.02 and 0.04.
  StateManager::HandleInput(InputType::Hold, InputEventArgs(_inputHoldTime, IsOverSpecialUI, SpecialUILayer, false));
  _inputHoldTime += engine::Time::deltaTime();
}

void InputManager::HandleInputFinished() {
  if (!_isDuringInput) return;
  // A touch the platform cancelled, or one gone while input was frozen, ends the input too,
  // without a tap.
  const bool cancelled = TouchInPhase({engine::TouchPhase::Canceled});
  const bool gone = engine::Input::touchCount() == 0;
  if (!inputEnd() && !cancelled && !gone) return;
  // The hold time already includes the current frame. With the default threshold of 0.5, a touch
  // released at 0.48 sends Tap and then End, one released at 0.52 only End.
  if (inputEnd() && _inputHoldTime <= TapTimeTreshold)
    StateManager::HandleInput(InputType::Tap, InputEventArgs(_inputHoldTime, IsOverSpecialUI, SpecialUILayer, false));
  OnInputReleased();
  StateManager::HandleInput(InputType::End, InputEventArgs(_inputHoldTime, IsOverSpecialUI,
                                                           IsOverSpecialUI ? SpecialUILayer : 0, false));
  // Reset after the events, because Tap and End carry the final hold time.
  _inputHoldTime = 0;
  _isDuringInput = false;
}

void InputManager::ResetStatics() {
  forceDisable = false;
  // CBD_VRMode is a reference to CbdVRMode::On, so this resets the flag for its other readers too.
  CBD_VRMode = false;
  E_Swiped = {};
  BackButtonController::ResetStatics();
}

}  // namespace Varnok::InputManagement
