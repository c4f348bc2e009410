/*
 * Returns the input layer's static state to its starting values in one call: the foundation first,
 * then the input modules, pointers, camera, swipe and shake classes. Among the things cleared are
 * CameraController's VRMode and the subscriber list of the shake event, so a component that
 * subscribed in Awake hears no more shakes until it subscribes again.
 */
#include "input/InputState.h"

#include "foundation/FoundationState.h"
#include "input/InputManagement/CustomInputModule.h"
#include "input/InputManagement/HandInputSelector.h"
#include "input/camera/XRNodeHelper.h"
#include "input/InputManagement/LegacyPointers.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/InputManagement/PointerGraphicRaycaster.h"
#include "input/InputManagement/StateManager.h"
#include "input/camera/CameraController.h"
#include "input/camera/SE_Thresholds.h"
#include "input/camera/Swipe.h"

namespace Varnok {

void ResetInputState() {
  ResetFoundationState();
  StateManager::Reset();
  LumoraInputModule::ResetStatics();
  InputManagement::InputManager::ResetStatics();
  HaxInputModule::ResetStatics();
  InputManagement::HandInputSelector::ResetStatics();
  InputManagement::LaserPointerActivator::ResetStatics();
  OldCustomLaserPointer::ResetStatics();
  PointerGraphicRaycaster::ResetStatics();
  CustomInputModule::ResetStatics();
  CameraController::ResetStatics();
  CharacterControl::Swipe::ResetStatics();
  XRNodeHelper::Reset();
  SE_Thresholds::ResetStatics();
}

}  // namespace Varnok
