/*
 * Implements the switcher's service interface by passing each call on to the viewer's singletons
 * and static flags. Where a target may be absent, the method tests for an instance or a live
 * object and does nothing without one. ConnectVRModeServices installs the implementation and has
 * to run before a switch relies on it.
 */
#include "scenes/VRModeServices.h"

#include "foundation/Extensions/Extensions.h"
#include "foundation/startup/Temp.h"
#include "foundation/startup/VrUtils.h"
#include "input/InputManagement/HaxRaycaster.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LaserPointer.h"
#include "input/InputManagement/PointerGraphicRaycaster.h"
#include "input/camera/CameraController.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace scenes {

namespace {
struct ViewerVRModeServices : Varnok::Temp::Services {
  void SetCameraVRMode(bool vr) override { Varnok::CameraController::VRMode = vr; }
  void SetInputVRMode(bool vr) override {
    using Varnok::InputManagement::InputManager;
    // The flag is set before Refresh, so the manager refreshes for the new mode. With no manager
    // yet, just the flag is kept.
    InputManager::CBD_VRMode = vr;
    if (InputManager::HasInstance()) InputManager::Instance()->Refresh();
  }
  void RefreshSceneElementCanvasRaycasters(const std::shared_ptr<engine::Object>& canvas) override {
    if (!engine::IsAlive(canvas)) return;
    auto pointer = Varnok::SceneObjectExtensions::GetOrAddComponent<Varnok::PointerGraphicRaycaster>(canvas);
    pointer->isSceneElementCanvas = true;
    auto hax = Varnok::SceneObjectExtensions::GetOrAddComponent<Varnok::HaxRaycaster>(canvas);
    // The choice follows the input flag and not a parameter, so SetInputVRMode has to come first
    // when the mode changes. The raycaster going out is disabled before the other is enabled, so
    // that one click isn't picked up by both.
    if (Varnok::InputManagement::InputManager::CBD_VRMode) {
      hax->SetEnabled(false);
      pointer->SetEnabled(true);
    } else {
      pointer->SetEnabled(false);
      hax->SetEnabled(true);
    }
  }
  void SetLaserPointer(const std::shared_ptr<Varnok::InputManagement::LaserPointer>& laser, bool enabled) override {
    if (!engine::IsAlive(laser)) return;
    if (enabled)
      laser->Enable(false);
    else
      laser->Disable();
  }
  void RefreshVRVisibility() override {
    using Varnok::Pano::ContentManager;
    if (ContentManager::HasInstance()) ContentManager::Instance()->RefreshVRVisibility();
  }
  void EnableBurgerMenu() override {
    if (auto menu = Varnok::BurgerMenuCBD::Instance(); engine::IsAlive(menu)) menu->Enable();
  }
  void ShowHUD() override {
    if (Varnok::HUDController::HasInstance()) Varnok::HUDController::Instance()->ShowHUD();
  }
};
}  // namespace

void ConnectVRModeServices() {
  Varnok::Temp::SetServices(std::make_shared<ViewerVRModeServices>());
  // The lambda reads the flag at each call, so VrUtils follows later changes made through
  // SetCameraVRMode.
  Varnok::VrUtils::VrModeSource = [] { return Varnok::CameraController::VRMode; };
}

}  // namespace scenes
