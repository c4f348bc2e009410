/*
 * Returns the process-wide state of the UI and of the layers it uses to its starting point in one
 * call. The foundation, input and dev-mode resets run first, then those of the single UI classes
 * and the engine's audio output. They are static calls, so no UI object has to exist.
 */
#include "ui/UiState.h"

#include "DevMode/DevModeState.h"
#include "foundation/FoundationState.h"
#include "engine/audio/Audio.h"
#include "input/InputState.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/gaze/GazeDwell.h"
#include "ui/hud/HUDController.h"
#include "ui/hud/UIClickController.h"
#include "ui/widgets/HeadPositioner.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/RadialMenu.h"
#include "ui/menus/ViewMenuPicker.h"
#include "ui/widgets/GalleryPaging.h"
#include "ui/widgets/Faders.h"
#include "ui/keyboards/CBDKeyboardController.h"
#include "ui/keyboards/VRKeyboards.h"
#include "ui/widgets/ImageFillProgressor.h"
#include "ui/widgets/LoadingIndicator.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/UIColorChanger.h"
#include "ui/widgets/ViewableSlot.h"

namespace Varnok {

// Statics outlive the objects of a scene, so a class that gains one needs a reset listed here, or
// the old value carries over. Pano::Pointer's, for example, turns ForceVisible off again.
void ResetUiState() {
  ResetFoundationState();
  ResetInputState();
  ResetDevModeState();
  ImageFillProgressor::Reset();
  LoadingIndicator::Reset();
  UIColorChanger::Reset();
  VRKeyboardController::Reset();
  VRNumericKeyboardController::Reset();
  CBDKeyboardController::Reset();
  HUDController::Reset();
  BgmPlayer::Reset();
  BurgerMenuCBD::Reset();
  ViewMenuPicker::ResetStatics();
  UIClickController::ResetStatics();
  HeadPositioner::ResetStatics();
  ScrollView::GalleryView::ResetStatics();
  engine::audio::AudioOutput::Reset();
  FlatToast::Reset();
  VrToast::Reset();
  GlobalToastPoster::Reset();
  ToastReadiness::Reset();
  ExitFader::Reset();
  GazeTrigger::ResetStatics();
  Pano::Pointer::ResetStatics();
  RadialMenuController::Reset();
  ViewableSlot::ResetStatics();
}

}  // namespace Varnok
