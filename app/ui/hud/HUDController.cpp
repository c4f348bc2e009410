#include "ui/hud/HUDController.h"

#include "foundation/startup/CBDVRController.h"

namespace Varnok {

void HUDController::Start() {
  if (OpenOnStart)
    SetOpen(true);
  else
    SetOpen(false);
}

void HUDController::ShowHUD() { ShowHUD(false); }

void HUDController::ShowHUD(bool force) {
  if (!force && (IsHUDOpen || IsLocked())) return;
  SetOpen(true);
}

void HUDController::HideHUD() {
  if (IsLocked()) return;
  m_waitingHide = false;
  SetOpen(false);
}

void HUDController::StartHideWithWaitForPano(const std::string& targetPanoId) {
  m_hideTarget = targetPanoId;
  m_waitingHide = true;
}

void HUDController::Update() {
  if (!m_waitingHide) return;
  if (!IsHUDOpen) {
    m_waitingHide = false;
    return;
  }
  if (IsLocked() || !ViewedPanoId || ViewedPanoId() != m_hideTarget) return;
  HideHUD();
}

void HUDController::SetOpen(bool open) {
  IsHUDOpen = open;
  if (HUDPanel) HUDPanel->SetActive(open);
  // XR runs only while the HUD is closed.
  if (engine::IsAlive(CBDVRController)) {
    if (open)
      CBDVRController->FlatMenuOpen();
    else
      CBDVRController->FlatMenuClose();
  }
}

void HUDController::OnDestroy() {
  if (_instance.get() == this) IsHUDOpen = false;
}

void HUDController::ResetStatics() {
  IsHUDOpen = false;
  ViewedPanoId = nullptr;
  _instance.reset();
}

}  // namespace Varnok
