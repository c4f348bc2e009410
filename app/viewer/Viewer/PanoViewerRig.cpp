/*
 * Builds the object tree the pano viewers live in and sets the references between its parts. Each
 * viewer is an object with one sub-viewer child; the sub-viewers share the player object, and the
 * viewers share meshes and one overlay material. The viewer manager receives the viewer objects
 * and finds the viewer components on them itself. SetCameraController and DestroyMeshes walk lists
 * that Build fills, so they have an effect only after it.
 */
#include "viewer/Viewer/PanoViewerRig.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "overlays/Animation/TestOverlay.h"
#include "viewer/Viewer/AnimationVideoSpotPlayer.h"
#include "viewer/Viewer/DepthmapViewer.h"
#include "viewer/Viewer/DepthmapViewer2D.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/SphericalViewer.h"
#include "viewer/Viewer/SubViewer.h"
#include "viewer/Viewer/VstripViewer.h"

namespace Varnok::Pano {

using engine::Object;
using engine::render::Material;
using engine::render::MeshFilter;
using engine::render::MeshRenderer;

namespace {

// Starts in the resting state: blend factor 0 shows the main texture slot, and alpha 1 is fully
// opaque. Each call makes a new material, which serves as a template, since SubViewer::Initialize
// clones the materials it is given for each eye.
std::shared_ptr<Material> ViewerMaterial(const std::string& shader) {
  auto material = std::make_shared<Material>(shader);
  material->SetFloat("_BlendFactor", 0.0f);
  material->SetFloat("_AlphaOverride", 1.0f);
  material->SetColor(engine::Color{1, 1, 1, 1});
  return material;
}

// The renderer gets no material here and its object starts inactive. SubViewer::Initialize assigns
// the materials, and SetSubViewerActive switches the object on once a pano has been set. The mesh
// is shared with the other eye, so a change to it shows in both.
std::shared_ptr<MeshRenderer> EyeRenderer(const std::string& name, const std::shared_ptr<Object>& parent, int layer,
                                          std::shared_ptr<engine::render::Mesh> mesh, int sortingOrder = 0) {
  auto object = Object::Create(name, parent);
  object->layer = layer;
  object->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  auto renderer = object->AddComponent<MeshRenderer>();
  renderer->sortingOrder = sortingOrder;
  object->SetActive(false);
  return renderer;
}

// The overlay has no material yet either; SubViewer::Initialize passes one through Init.
std::shared_ptr<TestOverlay> Overlay(const std::string& name, const std::shared_ptr<Object>& parent, int layer) {
  auto object = Object::Create(name, parent);
  object->layer = layer;
  auto overlay = object->AddComponent<TestOverlay>();
  object->SetActive(false);
  return overlay;
}

// Returns the concrete sub-viewer type so that Build can set fields of that type, such as the
// secondary renderers of the 2D depth-map viewer. With overlays false both overlay pointers are
// left unset, which the overlay code in SubViewer checks for.
template <class SubViewerT>
std::shared_ptr<SubViewerT> MakeSubViewer(const std::shared_ptr<Object>& viewerObject, const std::shared_ptr<Object>& player,
                                          std::shared_ptr<engine::render::Mesh> mesh, bool overlays) {
  auto object = Object::Create("PrimarySubViewer", viewerObject);
  auto subViewer = object->AddComponent<SubViewerT>();
  subViewer->playerTransform = player;
  subViewer->LeftViewRenderer = EyeRenderer("LeftView", object, PanoViewerRig::LeftEyeLayer, mesh);
  subViewer->RightViewRenderer = EyeRenderer("RightView", object, PanoViewerRig::RightEyeLayer, mesh);
  if (overlays) {
    subViewer->_leftOverlay = Overlay("LeftOverlay", object, PanoViewerRig::LeftEyeLayer);
    subViewer->_rightOverlay = Overlay("RightOverlay", object, PanoViewerRig::RightEyeLayer);
  }
  return subViewer;
}

}  // namespace

PanoViewerRig PanoViewerRig::Build() {
  PanoViewerRig rig;
  rig.root = Object::Create("PanoViewers");
  rig.root->SetActive(false);
  rig.player = Object::Create("Player", rig.root);

  auto overlayMaterial = std::make_shared<Material>("Unlit/Texture");
  overlayMaterial->SetRenderQueue(3002);

  auto sphere = engine::render::MakeInsideOutSphere(SphereRadius);
  auto cube = engine::render::MakeInsideOutCube(CubeHalfSize);
  // A second sphere of the same radius, made with its own explicit arguments and used by both
  // depth-map viewers, so changing it leaves the spherical viewer's mesh alone.
  auto depthSphere = engine::render::MakeInsideOutSphere(SphereRadius, 256, 128);
  // The list lets DestroyMeshes reach each mesh once, although several mesh filters point to the
  // same one.
  rig.meshes = {sphere, cube, depthSphere};

  auto sphericalObject = Object::Create("SphericalViewer", rig.root);
  auto sphericalSub = MakeSubViewer<SphericalSubViewer>(sphericalObject, rig.player, sphere, true);
  rig.subViewers.push_back(sphericalSub);
  rig.spherical = sphericalObject->AddComponent<SphericalViewer>();
  rig.spherical->PrimarySubViewerTransform = sphericalSub->gameObject();
  rig.spherical->ViewerMaterials = {ViewerMaterial("Unlit/TwoSlotBlend")};
  rig.spherical->OverlayMaterial = overlayMaterial;
  // The depths must differ for the fade order to be clear: depth map 0, spherical 1, cube strip 2,
  // 3D depth map 3. PanoViewerManager::ViewPano compares them, so going from the cube strip (2) to
  // this viewer (1) fades this one in, and the way back fades it out.
  rig.spherical->_depth = 1;

  auto vstripObject = Object::Create("VstripViewer", rig.root);
  auto vstripSub = MakeSubViewer<VstripSubViewer>(vstripObject, rig.player, cube, true);
  rig.subViewers.push_back(vstripSub);
  rig.vstrip = vstripObject->AddComponent<VstripViewer>();
  rig.vstrip->PrimarySubViewerTransform = vstripSub->gameObject();
  // One material for each cube face. Cloned per eye, they become 6 left and 6 right materials, and
  // the index of a material decides which texture SubViewer::SetPano gives it.
  for (int face = 0; face < 6; ++face) rig.vstrip->ViewerMaterials.push_back(ViewerMaterial("Unlit/TwoSlotBlend"));
  rig.vstrip->OverlayMaterial = overlayMaterial;
  rig.vstrip->_depth = 2;

  auto depthObject = Object::Create("DepthmapViewer2D", rig.root);
  // Made without overlays; SubViewer::HandleOverlays returns at once for the depth-map types.
  auto depthSub = MakeSubViewer<DepthmapSubviewer2D>(depthObject, rig.player, depthSphere, false);
  rig.subViewers.push_back(depthSub);
  // Drawn over the spherical viewer (same queue) when both are on screen during a fade.
  depthSub->LeftViewRenderer->sortingOrder = depthSub->RightViewRenderer->sortingOrder = 1;
  // The second renderer pair shares the sphere, the eye layers and sorting order 1 with the first,
  // so both pairs keep the same place relative to the spherical viewer.
  depthSub->SecondaryLeftViewRenderer =
      EyeRenderer("SecondaryLeftView", depthSub->gameObject(), LeftEyeLayer, depthSphere, 1);
  depthSub->SecondaryRightViewRenderer =
      EyeRenderer("SecondaryRightView", depthSub->gameObject(), RightEyeLayer, depthSphere, 1);
  rig.depthmap = depthObject->AddComponent<DepthmapViewer2D>();
  rig.depthmap->PrimarySubViewerTransform = depthSub->gameObject();
  auto depthMaterial = ViewerMaterial("Unlit/TwoSlotBlendDisplaced");
  // Set for this viewer alone: the 3D viewer uses the same shader, but its material is left
  // without an explicit displacement.
  depthMaterial->SetFloat("_DisplacementAmount", 0.0f);
  rig.depthmap->ViewerMaterials = {depthMaterial};
  rig.depthmap->OverlayMaterial = overlayMaterial;
  rig.depthmap->ViewerFadeTime = 0.5f;
  rig.depthmap->_depth = 0;

  auto depth3DObject = Object::Create("DepthmapViewer", rig.root);
  auto depth3DSub = MakeSubViewer<DepthmapSubviewer>(depth3DObject, rig.player, depthSphere, true);
  rig.subViewers.push_back(depth3DSub);
  rig.depthmap3D = depth3DObject->AddComponent<DepthmapViewer>();
  rig.depthmap3D->PrimarySubViewerTransform = depth3DSub->gameObject();
  rig.depthmap3D->ViewerMaterials = {ViewerMaterial("Unlit/TwoSlotBlendDisplaced")};
  rig.depthmap3D->OverlayMaterial = overlayMaterial;
  rig.depthmap3D->SphereTransform = depth3DSub->gameObject();
  rig.depthmap3D->_depth = 3;

  auto playerObject = Object::Create("AnimationVideoSpotPlayer", rig.root);
  rig.videoSpotPlayer = playerObject->AddComponent<AnimationVideoSpotPlayer>();
  // The player is tied to the spherical sub-viewer's overlays. Those of the cube strip and the 3D
  // viewer are separate objects that it is not given.
  rig.videoSpotPlayer->_overlay1 = sphericalSub->_leftOverlay;
  rig.videoSpotPlayer->_overlay2 = sphericalSub->_rightOverlay;

  auto managerObject = Object::Create("PanoViewerManager", rig.root);
  rig.manager = managerObject->AddComponent<PanoViewerManager>();
  // The manager gets objects, not viewer components, and searches them in its Initialize, so each
  // viewer component has to be attached before the tree is activated. The spherical viewer is also
  // the initial one, which gives the manager a current viewer before the first pano.
  rig.manager->InitialViewerTransform = sphericalObject;
  rig.manager->SphericalViewer = sphericalObject;
  rig.manager->VstripViewer = vstripObject;
  rig.manager->DepthmapViewer2D = depthObject;
  rig.manager->DepthmapViewer = depth3DObject;

  rig.root->SetActive(true);
  return rig;
}

std::pair<std::shared_ptr<engine::render::Camera>, std::shared_ptr<engine::render::Camera>> PanoViewerRig::AddEyeCameras(
    const std::shared_ptr<Object>& parent) {
  auto make = [&parent](const char* name, int layer, engine::render::StereoTargetEye eye) {
    auto object = Object::Create(name, parent);
    auto camera = object->AddComponent<engine::render::Camera>();
    // The mask has one bit per layer: the left camera gets 1 + 256 = 257, the right one 1 + 512 =
    // 513. Objects on layer 0 appear to both eyes, while each eye renderer appears to one camera.
    camera->cullingMask = 1u | (1u << layer);
    camera->stereoTargetEye = eye;
    camera->nearClipPlane = 0.1f;
    // The far plane must lie beyond the geometry: the sphere has radius 100, and the cube's
    // corners are about 87 from its centre (50 times the square root of 3).
    camera->farClipPlane = 1000.0f;
    camera->backgroundColor = {0, 0, 0, 1};
    return camera;
  };
  return {make("LeftEyeCamera", LeftEyeLayer, engine::render::StereoTargetEye::Left),
          make("RightEyeCamera", RightEyeLayer, engine::render::StereoTargetEye::Right)};
}

// The sub-viewers use the controller in SetLandingAngle; without a live one the camera is not
// turned.
void PanoViewerRig::SetCameraController(const std::shared_ptr<CameraController>& controller) {
  for (auto& sub : subViewers) sub->_cameraController = controller;
}

// Mesh filters hold their own pointers to these meshes, so clearing the list gives up just the
// rig's share. It also makes a second call do nothing.
void PanoViewerRig::DestroyMeshes() {
  for (auto& mesh : meshes)
    if (mesh) mesh->DestroyImmediate();
  meshes.clear();
}

}  // namespace Varnok::Pano
