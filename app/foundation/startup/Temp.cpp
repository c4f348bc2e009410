/*
 * Switches the phone between VR and flat mode by running one of two start routines, which set the
 * orientation, wait for the XR loader and only then change the flags, cameras and services. Update
 * and LateUpdate read the resulting _VRMode and _XRrunning to choose the per-frame work. Both
 * routines hold the component weakly across their waits, so it may be destroyed while the loader
 * is coming up.
 */
#include "foundation/startup/Temp.h"

#include "engine/Wait.h"
#include "engine/platform/XR.h"
#include "engine/render/Camera.h"

namespace Varnok {

namespace {
std::shared_ptr<Temp::Services>& ServicesSlot() {
  static std::shared_ptr<Temp::Services> slot;
  return slot;
}
// Null before SetServices and again after Reset, so callers test it. Fetch it anew after a wait
// instead of keeping the pointer, since the slot may have been emptied or refilled meanwhile.
Temp::Services* Svc() { return ServicesSlot().get(); }

void EnableCamera(const std::shared_ptr<engine::render::Camera>& camera, bool enabled) {
  if (camera) camera->SetEnabled(enabled);
}
}  // namespace

void Temp::SetServices(std::shared_ptr<Services> services) { ServicesSlot() = std::move(services); }

void Temp::Reset() {
  _VRMode = false;
  ServicesSlot().reset();
}

void Temp::Awake() {
  engine::Screen::sleepTimeout = -1;  // never sleep
  mainCamera = engine::render::Camera::main();
  if (!mainCamera) mainCamera = _centerEye;
  // Taken before any mode switch, because flat mode overwrites the mask with _fullMask and VR puts
  // this one back.
  _initialMask = mainCamera ? mainCamera->cullingMask : 0;
  // The flag is static and outlives the component, so a new scene's switcher has to clear what the
  // previous one left.
  _VRMode = false;
  if (auto* s = Svc()) {
    s->SetCameraVRMode(false);
    s->SetInputVRMode(false);
  }
}

void Temp::StartXR(bool VR) { StartCoroutine(VR ? StartVR() : StartNonVR()); }

engine::Routine Temp::StartVR() {
  using engine::Screen;
  using engine::ScreenOrientation;
  std::weak_ptr<Temp> weak = std::static_pointer_cast<Temp>(shared_from_this());
  engine::xr::PhoneVrSdk::SetDisplayOff(false);
  Screen::SetOrientation(ScreenOrientation::AutoRotation);
  Screen::autorotateToLandscapeLeft = true;
  Screen::autorotateToPortrait = Screen::autorotateToLandscapeRight = Screen::autorotateToPortraitUpsideDown = false;
  ScreenOrientation reading;
  do {
    // The orientation is read before the wait, so with the extra frame below the loader starts two
    // frames after landscape left is first seen. Until the screen reports it, the routine keeps
    // waiting here.
    reading = Screen::orientation();
    co_await engine::NextFrame{};
  } while (reading != ScreenOrientation::LandscapeLeft);
  co_await engine::NextFrame{};

  auto* manager = engine::xr::XRManager::Instance();
  if (!manager) co_return;
  co_await manager->InitializeLoader();
  // From here on members are reached through self, because the component may have been destroyed
  // during the wait; the manager is fetched again for the same reason.
  auto self = weak.lock();
  if (!engine::IsAlive(self)) co_return;
  manager = engine::xr::XRManager::Instance();
  auto* loader = manager ? manager->activeLoader() : nullptr;
  if (!loader) co_return;

  // The answer is only asked for; a viewer without saved parameters is scanned from the gear.
  engine::xr::PhoneVrSdk::HasDeviceParams();
  engine::xr::PhoneVrSdk::UpdateScreenParams(engine::xr::PhoneVrSdk::ScreenParams::VR);
  // Flat mode doesn't set this value itself, so the first flat Update after VR compares with the
  // VR orientation: landscape left stored here and portrait found there refreshes the screen
  // parameters.
  self->prev_ScreenOreintation = Screen::orientation();
  loader->StartSubsystems();

  self->_XRrunning = true;
  _VRMode = true;
  if (self->mainCamera) {
    self->mainCamera->cullingMask = self->_initialMask;
    self->mainCamera->clearFlags = engine::render::CameraClearFlags::Nothing;
  }
  EnableCamera(self->_leftEye, true);
  EnableCamera(self->_rightEye, true);
  if (self->_leftEye) self->_leftEye->depth = 1;
  if (self->_rightEye) self->_rightEye->depth = 1;
  if (auto* s = Svc()) {
    s->SetCameraVRMode(true);
    // Must come before the raycaster refresh below, which picks the VR or flat raycaster by the
    // input mode.
    s->SetInputVRMode(true);
  }
  self->RefreshSceneElementCanvasRaycasters();
  if (auto* s = Svc()) s->SetLaserPointer(self->_laserPointer, true);
  if (self->_nvrCursor) self->_nvrCursor->SetActive(false);
  if (auto* s = Svc()) s->RefreshVRVisibility();
}

engine::Routine Temp::StartNonVR() {
  using engine::Screen;
  using engine::ScreenOrientation;
  std::weak_ptr<Temp> weak = std::static_pointer_cast<Temp>(shared_from_this());
  auto* manager = engine::xr::XRManager::Instance();
  engine::xr::PhoneVrSdk::SetDisplayOff(true);
  // The display is turned off on the loader before it is initialized, so this goes through
  // loader(), as activeLoader() is asked for only after the wait.
  if (manager) manager->loader()->SetDisplayOff(true);
  Screen::SetOrientation(ScreenOrientation::AutoRotation);
  Screen::autorotateToLandscapeLeft = Screen::autorotateToPortrait = Screen::autorotateToLandscapeRight =
      Screen::autorotateToPortraitUpsideDown = true;

  if (!manager) co_return;
  co_await manager->InitializeLoader();
  auto self = weak.lock();
  if (!engine::IsAlive(self)) co_return;
  manager = engine::xr::XRManager::Instance();
  auto* loader = manager ? manager->activeLoader() : nullptr;
  if (!loader) co_return;

  engine::xr::PhoneVrSdk::UpdateScreenParams(engine::xr::PhoneVrSdk::ScreenParams::Flat);
  // Only input is started here, where VR starts all subsystems: head tracking runs without the
  // stereo display.
  loader->StartInputSubsystem();

  self->_XRrunning = true;
  _VRMode = false;
  if (auto* s = Svc()) s->SetCameraVRMode(false);
  if (self->mainCamera) self->mainCamera->cullingMask = self->_fullMask;
  EnableCamera(self->_leftEye, false);
  EnableCamera(self->_rightEye, false);
  EnableCamera(self->_centerEye, true);
  // VR left the main camera clearing nothing, so flat mode has to restore a clear or old frames
  // would show through.
  if (self->mainCamera) self->mainCamera->clearFlags = engine::render::CameraClearFlags::SolidColor;
  if (auto* s = Svc()) s->SetInputVRMode(false);
  self->RefreshSceneElementCanvasRaycasters();
  if (auto* s = Svc()) s->SetLaserPointer(self->_laserPointer, false);
  if (self->_nvrCursor) self->_nvrCursor->SetActive(true);
  if (auto* s = Svc()) {
    s->RefreshVRVisibility();
    s->EnableBurgerMenu();
  }
}

void Temp::StopXR() {
  auto* manager = engine::xr::XRManager::Instance();
  if (!manager) return;
  // Cameras, masks and _XRrunning are left as they are; a later StartXR sets them for its mode.
  // After flat mode LateUpdate therefore goes on rendering the centre eye.
  manager->DeinitializeLoader();
  if (auto* s = Svc()) {
    s->SetCameraVRMode(false);
    s->SetInputVRMode(false);
  }
  RefreshSceneElementCanvasRaycasters();
  if (auto* s = Svc()) s->SetLaserPointer(_laserPointer, false);
  if (_nvrCursor) _nvrCursor->SetActive(false);
}

void Temp::RefreshSceneElementCanvasRaycasters() {
  if (auto* s = Svc(); s && _sceneElementCanvasObject) s->RefreshSceneElementCanvasRaycasters(_sceneElementCanvasObject);
}

void Temp::Update() {
  using engine::xr::PhoneVrSdk;
  // The viewer's gear and close buttons are polled only in VR, and the return keeps the flat
  // orientation check below from overwriting the VR screen parameters.
  if (_VRMode) {
    if (PhoneVrSdk::IsGearButtonPressed()) PhoneVrSdk::ScanDeviceParams();
    if (PhoneVrSdk::IsCloseButtonPressed())
      if (auto* s = Svc()) s->ShowHUD();
    return;
  }
  if (!_XRrunning) return;
  // One refresh per change: turning from portrait to landscape left updates the parameters once,
  // then the stored value matches again.
  if (auto now = engine::Screen::orientation(); now != prev_ScreenOreintation) {
    PhoneVrSdk::UpdateScreenParams(PhoneVrSdk::ScreenParams::Flat);
    prev_ScreenOreintation = now;
  }
}

void Temp::LateUpdate() {
  // _XRrunning keeps this from rendering before a first start has succeeded.
  if (!_VRMode && _XRrunning && _centerEye) _centerEye->Render();
}

}  // namespace Varnok
