#include "input/InputState.h"

#include "foundation/FoundationState.h"
#include "input/InputManagement/CustomInputModule.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/InputManagement/PointerGraphicRaycaster.h"
#include "input/InputManagement/StateManager.h"

namespace Varnok {

void ResetInputState() {
  ResetFoundationState();
  StateManager::Reset();
  LumoraInputModule::ResetStatics();
  InputManagement::InputManager::ResetStatics();
  HaxInputModule::ResetStatics();
  PointerGraphicRaycaster::ResetStatics();
  CustomInputModule::ResetStatics();
}

}  // namespace Varnok
