#pragma once
// The phone's VR-mode switcher (Cardboard edition). StartXR(true) brings up VR mode: the
// screen turned to landscape left, the XR loader with its display, the two eye cameras, the
// VR pointer module, the laser pointer and the VR raycaster of the scene-element canvas.
// StartXR(false) brings up flat mode: any orientation, the loader with head tracking only,
// the centre eye rendered each frame, the flat-mode input module, centre cursor and
// raycaster. StopXR() leaves XR while the HUD is open; it keeps _VRMode, so the flag reads
// true while the HUD is open after VR.
//
// A loader that fails to start ends the start quietly: the flags, cameras and pointers stay
// as they were; the orientation and display-off settings already made stay applied.
//
// What the switch drives above the foundation (input flags, pointers, raycasters, the
// viewers, the HUD and burger menu) goes through Services, which the app fills
// (scenes::ConnectSeams); unset, only the cameras and the XR layer follow. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Screen.h"

namespace engine::render {
class Camera;
}
namespace Varnok::InputManagement {
class LaserPointer;
}

namespace Varnok {

class Temp : public engine::Component {
 public:
  struct Services {
    virtual ~Services() = default;
    virtual void SetCameraVRMode(bool vr) = 0;
    // InputManager.CBD_VRMode, then InputManager.Refresh().
    virtual void SetInputVRMode(bool vr) = 0;
    // The scene-element canvas: the VR raycaster enabled in VR input mode, else the flat one.
    virtual void RefreshSceneElementCanvasRaycasters(const std::shared_ptr<engine::Object>& canvas) = 0;
    // Enabled with its beam hidden, or disabled.
    virtual void SetLaserPointer(const std::shared_ptr<InputManagement::LaserPointer>& laser, bool enabled) = 0;
    // ContentManager.RefreshVRVisibility().
    virtual void RefreshVRVisibility() = 0;
    // BurgerMenuCBD.Enable() when the burger menu exists.
    virtual void EnableBurgerMenu() = 0;
    // HUDController.ShowHUD().
    virtual void ShowHUD() = 0;
  };
  static void SetServices(std::shared_ptr<Services> services);

  static inline bool _VRMode = false;

  // Scene references.
  std::shared_ptr<engine::render::Camera> _leftEye, _rightEye, _centerEye;
  std::shared_ptr<engine::Object> _sceneElementCanvasObject;
  std::shared_ptr<InputManagement::LaserPointer> _laserPointer;
  std::shared_ptr<engine::Object> _nvrCursor;  // the flat-mode centre cursor's object
  uint32_t _fullMask = 0;

  // Set by the component.
  std::shared_ptr<engine::render::Camera> mainCamera;
  uint32_t _initialMask = 0;
  bool _XRrunning = false;
  engine::ScreenOrientation prev_ScreenOreintation = engine::ScreenOrientation::AutoRotation;

  void StartXR(bool VR);
  void StopXR();
  void RefreshSceneElementCanvasRaycasters();

  void Awake() override;
  void Update() override;
  // The flat-mode centre eye is rendered once every Update has moved the head.
  void LateUpdate() override;

  static void Reset();

 private:
  engine::Routine StartVR();
  engine::Routine StartNonVR();
};

}  // namespace Varnok
