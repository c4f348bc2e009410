/*
 * Turns the Escape key, which Android also sends for its back button, into short presses. Update
 * notes when the key went down, drops releases that come too late, and passes every second
 * remaining one to SinglePress and, if it is quick enough, to DoublePress. SinglePress acts
 * through the HUD controller and the content manager that Awake looks up when the scene has not
 * set them.
 */
#include "viewer/ContentManagement/BackButtonHandler.h"

#include "engine/Engine.h"
#include "engine/platform/Input.h"
#include "foundation/startup/VrDevice.h"
#include "ui/hud/HUDController.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/SceneObject/FloorPlanViewer.h"

namespace Varnok {

bool BackButtonHandler::GetBackButtonUp() { return engine::Input::GetKeyUp(engine::KeyCode::Escape); }
bool BackButtonHandler::GetBackButtonDown() { return engine::Input::GetKeyDown(engine::KeyCode::Escape); }
bool BackButtonHandler::WasBackButtonHeld() const { return engine::Time::time() - downPressTime >= noHoldTreshold; }

void BackButtonHandler::ShowConfirmQuitMenu() {
  const double now = engine::Time::time();
  if (now - lastQuitMenuShownTime < 5.0) return;
  lastQuitMenuShownTime = now;
}

void BackButtonHandler::Awake() {
  if (!hudController) hudController = engine::FindObjectOfType<HUDController>();
  if (!contentManager) contentManager = engine::FindObjectOfType<Pano::ContentManager>();
}

void BackButtonHandler::Update() {
  // Only a tracked controller presses there, and none is ever registered.
  if (VrDevice::Model == VrDevice::VrModel::HTCVive) return;
  const double now = engine::Time::time();
  if (GetBackButtonDown()) downPressTime = now;
  if (!GetBackButtonUp()) return;
  if (WasBackButtonHeld()) return;
  // The flag flips with each short release, so one that follows a handled press is swallowed.
  if (wasBackButtonClickHandledInLastFrame) {
    wasBackButtonClickHandledInLastFrame = false;
    return;
  }
  wasBackButtonClickHandledInLastFrame = true;
  SinglePress();
  // Measured between handled presses: releases at 10.0, 10.3 and 10.8 s are handled, swallowed and
  // handled, and 0.8 s is below the default threshold of 1.
  if (now - lastPressTime < doublePressTreshold) DoublePress();
  lastPressTime = now;
}

void BackButtonHandler::SinglePress() {
  if (!engine::IsAlive(contentManager) || !contentManager->IsReadyToLoadContent()) return;
  if (Pano::FloorPlanViewer::HasInstance()) Pano::FloorPlanViewer::Instance()->Close();
  if (engine::IsAlive(hudController) && !HUDController::IsHUDOpen) {
    hudController->ShowHUD();
    return;
  }
  if (contentManager->IsOnLandingContent()) return;
  std::weak_ptr<HUDController> hud = hudController;
  // Registered before the load starts, because the one-shot event fires in the middle of the
  // switch, when the HUD may be unlocked and shown.
  Pano::ContentManager::E_OnMidPanoSwitchOneShot += [hud] {
    if (auto h = hud.lock(); engine::IsAlive(h)) {
      h->Unlock(Locks::PanoLoading);
      h->ShowHUD();
    }
  };
  contentManager->LoadBaseContent();
}

void BackButtonHandler::DoublePress() {
  if (VrDevice::Model == VrDevice::VrModel::Cardboard) engine::Application::Quit();
}

}  // namespace Varnok
