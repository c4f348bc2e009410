#include "ui/UiState.h"

#include "foundation/FoundationState.h"
#include "ui/hud/HUDController.h"

namespace Varnok {

void ResetUiState() {
  ResetFoundationState();
  HUDController::Reset();
}

}  // namespace Varnok
