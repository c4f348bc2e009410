/*
 * Wires the VR switch from parts that the camera rig and the pointer scene have already made, and
 * builds the world-space spinner. The switch is stored on the HUD's VR controller, through which
 * the HUD reaches it.
 */
#include "scenes/VRModePieces.h"

#include "engine/render/Camera.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "input/InputManagement/LaserPointer.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/LoadingCircle.h"
#include "ui/widgets/LoadingIndicator.h"
#include "viewer/SceneObject/SceneElementPool.h"

namespace scenes {

void BuildVRSwitch(const Varnok::CameraRig& cameraRig, const Varnok::PointerScene& pointers,
                   const std::shared_ptr<Varnok::HUDController>& hudController) {
  auto vrSwitch = Object::Create("VRActivator")->AddComponent<Varnok::Temp>();
  vrSwitch->_leftEye = cameraRig.leftEye;
  vrSwitch->_rightEye = cameraRig.rightEye;
  // The left eye stands in as the centre eye too, because it is the one that draws the flat view.
  vrSwitch->_centerEye = cameraRig.leftEye;
  vrSwitch->_laserPointer = cameraRig.laser;
  vrSwitch->_nvrCursor = pointers.centerCursor->gameObject();
  // Read at build time: whatever mask the left eye has at this moment is recorded as the full one,
  // so narrow it only after this call.
  vrSwitch->_fullMask = cameraRig.leftEye->cullingMask;
  vrSwitch->_sceneElementCanvasObject = Varnok::Pano::CreateSceneElementsCanvas();
  // The HUD controller must already have its CBDVRController here, as the pointer is followed
  // without a test.
  hudController->CBDVRController->VRActivator = vrSwitch;
}

std::shared_ptr<Varnok::LoadingIndicator> BuildLoadingIndicator(const std::shared_ptr<Object>& head) {
  auto canvas = WorldCanvas("LoadingIndicatorCanvas", 0.002f, 90);
  auto o = Node("LoadingIndicator", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, -40}, {40, 40});
  // The spinner takes its canvas's layer, so a camera whose mask includes the canvas includes the
  // spinner as well.
  o->layer = canvas->layer;
  AddImage(o, kWhite, false)->sprite = kSpinnerSprite;
  o->AddComponent<Varnok::LoadingCircle>()->rotationSpeed = 180;
  auto fader = o->AddComponent<Varnok::ImageTimedFader>();
  fader->Duration = 0.1f;
  // The next pano loads once the spinner is in (a quarter of a second: see the covers).
  fader->FadingSpeed = 9.6f;
  auto loadingIndicator = o->AddComponent<Varnok::LoadingIndicator>();
  loadingIndicator->headTransform = head;
  return loadingIndicator;
}

}  // namespace scenes
