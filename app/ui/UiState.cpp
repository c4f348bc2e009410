#include "ui/UiState.h"

#include "foundation/FoundationState.h"
#include "engine/audio/Audio.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/ViewMenuPicker.h"
#include "ui/widgets/GalleryPaging.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/Toast.h"

namespace Varnok {

void ResetUiState() {
  ResetFoundationState();
  HUDController::Reset();
  BgmPlayer::Reset();
  BurgerMenuCBD::Reset();
  ViewMenuPicker::ResetStatics();
  ScrollView::GalleryView::ResetStatics();
  engine::audio::AudioOutput::Reset();
  FlatToast::Reset();
  VrToast::Reset();
  GlobalToastPoster::Reset();
  ToastReadiness::Reset();
  ExitFader::Reset();
}

}  // namespace Varnok
