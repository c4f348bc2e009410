#include "input/InputState.h"

#include "foundation/FoundationState.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/InputManagement/StateManager.h"

namespace Varnok {

void ResetInputState() {
  ResetFoundationState();
  StateManager::Reset();
  LumoraInputModule::Reset();
}

}  // namespace Varnok
