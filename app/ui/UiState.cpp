#include "ui/UiState.h"

#include "foundation/FoundationState.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/Toast.h"

namespace Varnok {

void ResetUiState() {
  ResetFoundationState();
  HUDController::Reset();
  FlatToast::Reset();
  VrToast::Reset();
  GlobalToastPoster::Reset();
  ToastReadiness::Reset();
  ExitFader::Reset();
}

}  // namespace Varnok
