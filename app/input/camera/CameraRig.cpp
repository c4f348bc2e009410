/*
 * Creates the camera rig's object tree in code and returns pointers to its parts. Build hangs the
 * head anchor and three eye cameras under an inactive root, adds the swipe, shake and controller
 * components, and connects them by reference. It then puts the laser pointer on the centre eye and
 * its reticle under the head anchor, and activates the root as the last step.
 */
#include "input/camera/CameraRig.h"

#include "engine/Layers.h"
#include "engine/render/Camera.h"
#include "input/InputManagement/LaserPointer.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/camera/CameraController.h"
#include "input/camera/SE_Thresholds.h"
#include "input/camera/Swipe.h"

namespace Varnok {

namespace {
std::shared_ptr<engine::render::Camera> Eye(const char* name, const std::shared_ptr<engine::Object>& parent,
                                            const char* layer, engine::render::StereoTargetEye eye) {
  auto object = engine::Object::Create(name, parent);
  auto camera = object->AddComponent<engine::render::Camera>();
  // A physics raycaster hits only layers its camera draws, so every eye takes the
  // transparent spots' layer (their colliders have no renderer outside debug mode).
  camera->cullingMask = 1u | (1u << engine::LayerMask::NameToLayer("TransparentSpot"));
  // The centre eye passes null and so draws only layer 0 and the transparent spots; the left and
  // right eyes each add their own layer.
  if (layer) camera->cullingMask |= 1u << engine::LayerMask::NameToLayer(layer);
  camera->stereoTargetEye = eye;
  camera->nearClipPlane = 0.1f;
  camera->farClipPlane = 1000.0f;
  camera->backgroundColor = {0, 0, 0, 1};
  return camera;
}
}  // namespace

CameraRig CameraRig::Build(const std::shared_ptr<engine::Object>& parent,
                           const std::shared_ptr<LumoraPointerInputModule>& vrInputModule) {
  CameraRig rig;
  rig.root = engine::Object::Create("CameraRig", parent);
  // The root stays inactive while components are added, because CameraController's Awake already
  // uses the eye cameras and m_swipe, which are assigned further down. Activating earlier would
  // run it with those references empty.
  rig.root->SetActive(false);
  rig.headAnchor = engine::Object::Create("HeadAnchor", rig.root);
  rig.leftEye = Eye("LeftEye", rig.headAnchor, "LeftEye", engine::render::StereoTargetEye::Left);
  rig.rightEye = Eye("RightEye", rig.headAnchor, "RightEye", engine::render::StereoTargetEye::Right);
  rig.centerEye = Eye("CenterEye", rig.headAnchor, nullptr, engine::render::StereoTargetEye::None);
  rig.centerEye->gameObject()->tag = "MainCamera";

  rig.swipe = rig.root->AddComponent<CharacterControl::Swipe>();
  rig.swipe->headTransform = rig.headAnchor;
  rig.shake = rig.root->AddComponent<SE_Thresholds>();
  rig.controller = rig.root->AddComponent<CameraController>();
  rig.controller->m_swipe = rig.swipe;
  rig.controller->HeadAnchor = rig.headAnchor;
  rig.controller->LeftEye = rig.leftEye;
  rig.controller->RightEye = rig.rightEye;
  rig.controller->CenterEye = rig.centerEye;

  auto laserObject = rig.centerEye->gameObject();
  rig.laser = laserObject->AddComponent<InputManagement::LaserPointer>();
  rig.laser->_camera = rig.centerEye;
  // This is null when Build is called with its default argument.
  rig.laser->_vrInputModule = vrInputModule;
  rig.laser->_raycastLayers = engine::LayerMask::GetMask({"UI", "SpecialUIDrag", "SpecialUIDragAndTap"});
  rig.laser->_transparentRaycastLayers = engine::LayerMask::GetMask({"TransparentSpot"});
  auto reticle = engine::Object::Create("LaserReticle", rig.headAnchor);
  rig.laser->cursor = reticle->AddComponent<InputManagement::LaserRectile>();
  rig.laser->cursor->mainCamera = rig.centerEye;
  // The reticle starts at its hidden scale. It and the laser are switched off by their own flags,
  // so activating the root below does not turn them on.
  reticle->localScale = glm::vec3(rig.laser->cursor->HideCursorScale);
  rig.laser->SetEnabled(false);
  reticle->SetActive(false);

  rig.root->SetActive(true);
  return rig;
}

}  // namespace Varnok
