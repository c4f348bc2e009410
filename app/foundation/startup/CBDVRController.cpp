/*
 * Picking a mode only records the choice and swaps the dialog for the loading icon; XR itself is
 * started later, when FlatMenuClose passes the static VRon to the switcher, so the choice must be
 * made before that call.
 */
#include "foundation/startup/CBDVRController.h"

#include "foundation/startup/Temp.h"

namespace Varnok {

void CBDVRController::OnEnable() {
  if (Dialog) Dialog->SetActive(true);
  if (LoadingIcon) LoadingIcon->SetActive(false);
}

void CBDVRController::EnterVR() {
  VRon = true;
  ModeSelected = true;
  ShowLoadingIcon();
}

void CBDVRController::EnterNonVR() {
  VRon = false;
  ModeSelected = true;
  ShowLoadingIcon();
}

void CBDVRController::ShowLoadingIcon() {
  if (Dialog) Dialog->SetActive(false);
  if (LoadingIcon) LoadingIcon->SetActive(true);
}

void CBDVRController::FlatMenuOpen() {
  if (engine::IsAlive(VRActivator)) VRActivator->StopXR();
}

void CBDVRController::FlatMenuClose() {
  if (engine::IsAlive(VRActivator)) VRActivator->StartXR(VRon);
}

}  // namespace Varnok
