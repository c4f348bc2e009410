/*
 * Lets state changes decide when the flat HUD module wants control: Awake subscribes two handlers
 * that flip shouldActivateModule, and ShouldActivateModule combines that flag with the base
 * module's answer and the camera's VR flag. ActivateModule and DeactivateModule record the outcome
 * for isModuleActive.
 */
#include "input/InputManagement/CustomInputModule.h"

#include "engine/Engine.h"
#include "input/camera/CameraController.h"
#include "input/InputManagement/StateManager.h"

namespace Varnok {

void CustomInputModule::Awake() {
  if (engine::IsAlive(_instance)) {
    // The duplicate leaves before subscribing, so it never reacts to state changes.
    engine::Destroy(shared_from_this());
    return;
  }
  auto self = std::static_pointer_cast<CustomInputModule>(shared_from_this());
  _instance = self;
  // The handlers hold only a weak pointer, so the subscriptions do not keep a destroyed module
  // alive.
  std::weak_ptr<CustomInputModule> weak = self;
  StateManager::SubscribeToStateChangeEvent("HUD", [weak] {
    if (auto m = weak.lock(); engine::IsAlive(m)) m->shouldActivateModule = true;
  });
  StateManager::SubscribeToStateChangeEvent("Default", [weak] {
    if (auto m = weak.lock(); engine::IsAlive(m)) m->shouldActivateModule = false;
  });
}

bool CustomInputModule::ShouldActivateModule() const {
  auto* self = const_cast<CustomInputModule*>(this);
  self->wasActive = StandaloneInputModule::ShouldActivateModule() && shouldActivateModule && !CameraController::VRMode;
  return wasActive;
}

void CustomInputModule::ActivateModule() {
  StandaloneInputModule::ActivateModule();
  if (auto es = engine::ui::EventSystem::current()) {
    auto selected = es->currentSelectedGameObject();
    // An existing selection survives activation; only without one does the event system's first
    // object get selected.
    es->SetSelectedGameObject(selected ? selected : es->firstSelectedGameObject);
  }
  _isModuleActive = true;
}

void CustomInputModule::DeactivateModule() {
  StandaloneInputModule::DeactivateModule();
  _isModuleActive = false;
}

}  // namespace Varnok
