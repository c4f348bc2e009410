/*
 * Changes depth panos by alternating between two pairs of spheres instead of committing a
 * secondary texture slot. SetPano fills the pair not in view and places it at the transition
 * offset; SwapWithDuration hands both pairs to MaterialFaderV2, whose callback leads through
 * OnSwapped to OnSwapCompleted. That last step flips CurrentPanoRendererIsPrimary, the flag from
 * which each method works out the pairs' roles, and clears the offset. Transition3DOffset
 * therefore has to be set before SetPano, which reads it.
 */
#include "viewer/Viewer/DepthmapViewer2D.h"

#include <stdexcept>

#include "engine/render/Shader.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "viewer/Viewer/MaterialFaderV2.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "input/camera/CameraController.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

void DepthmapViewer2D::Initialize() {
  Viewer::Initialize();
  RegisterSwappingAction();
}

float DepthmapViewer2D::SwapDuration() {
  if (FadeTimeOverride > -1.0f) {
    const float duration = FadeTimeOverride;
    FadeTimeOverride = -1.0f;
    return duration;
  }
  return ViewerFadeTime;
}

DepthmapSubviewer2D::DepthmapSubviewer2D()
    : _shaderDepthTexturePropId(engine::render::Shader::PropertyToID("_DepthMap")),
      _displacementPropId(engine::render::Shader::PropertyToID("_DisplacementAmount")) {}

DepthmapSubviewer2D::Pair DepthmapSubviewer2D::PrimaryPair() const {
  return {LeftViewMaterials.at(0), RightViewMaterials.at(0), LeftViewRenderer, RightViewRenderer};
}

DepthmapSubviewer2D::Pair DepthmapSubviewer2D::SecondaryPair() const {
  return {SecondaryLeftMaterials.at(0), SecondaryRightMaterials.at(0), SecondaryLeftViewRenderer,
          SecondaryRightViewRenderer};
}

// Each sphere gets its own copy of the first material, because alpha and displacement differ
// between the pairs during a change and the source must stay untouched. Throws std::out_of_range
// when the list is empty. The four renderers must be assigned beforehand, and the object must be
// owned by a shared_ptr for shared_from_this to work.
void DepthmapSubviewer2D::Initialize(const Materials& panoViewerMaterials, const MaterialRef&) {
  const auto& source = *panoViewerMaterials.at(0);
  auto left = std::make_shared<engine::render::Material>(source);
  auto secondaryLeft = std::make_shared<engine::render::Material>(source);
  auto right = std::make_shared<engine::render::Material>(source);
  auto secondaryRight = std::make_shared<engine::render::Material>(source);
  LeftViewMaterials = {left}, RightViewMaterials = {right};
  SecondaryLeftMaterials = {secondaryLeft}, SecondaryRightMaterials = {secondaryRight};
  m_materials = {left, right, secondaryLeft, secondaryRight};
  LeftViewRenderer->SetMaterial(left);
  RightViewRenderer->SetMaterial(right);
  SecondaryLeftViewRenderer->SetMaterial(secondaryLeft);
  SecondaryRightViewRenderer->SetMaterial(secondaryRight);
  std::weak_ptr<DepthmapSubviewer2D> weak = std::static_pointer_cast<DepthmapSubviewer2D>(shared_from_this());
  E_OnSwapped().Add([weak] {
    if (auto s = engine::Live(weak)) s->OnSwapCompleted();
  });
  InitializeViewerSetupsByPanoType();
}

void DepthmapSubviewer2D::InitializeViewerSetupsByPanoType() {
  std::weak_ptr<DepthmapSubviewer2D> weak = std::static_pointer_cast<DepthmapSubviewer2D>(shared_from_this());
  auto setup = [weak](bool stereo) {
    return [weak, stereo] {
      auto s = engine::Live(weak);
      if (!s) return;
      // The pair is looked up when the setup runs, not when it is registered, because the
      // receiving pair changes with every swap.
      const Pair pair = s->ReceivingPair();
      // Picture and depth slots share one mapping so that they stay aligned. In stereo the left
      // eye covers 0.5 to 1 of the texture's height and the right eye 0 to 0.5; in mono both cover
      // 0 to 1.
      for (int slot : {s->_mainTexId, s->_shaderDepthTexturePropId}) {
        for (auto* m : {pair.left.get(), pair.right.get()}) m->SetTextureScale(slot, {1, stereo ? 0.5f : 1.0f});
        pair.left->SetTextureOffset(slot, {0, stereo ? 0.5f : 0.0f});
        pair.right->SetTextureOffset(slot, {0, 0});
      }
      pair.leftRenderer->gameObject()->SetPosition(s->targetPosition);
      pair.rightRenderer->gameObject()->SetPosition(s->targetPosition);
    };
  };
  d_viewerSetupByPanoType[PanoType::SphericalMonoDepthmap] = setup(false);
  d_viewerSetupByPanoType[PanoType::SphericalStereoDepthmap] = setup(true);
}

void DepthmapSubviewer2D::SetPano(const std::shared_ptr<PanoramicContent>& pano) {
  m_panoramic = pano;
  HavePreparedPano = true;
  for (auto& m : m_materials) m->SetColor(engine::Color{1, 1, 1, 1});
  // The offset's second component becomes depth, not height: an offset of (1.5, 3) gives the
  // target (1.5, 0, 3). This must come before the setup call below, which places the spheres at
  // targetPosition.
  offsetX = Transition3DOffset.x;
  offsetZ = Transition3DOffset.y;
  targetPosition = {offsetX, 0.0f, offsetZ};
  if (pano->PanoType > PanoType::SphericalStereoDepthmap) throw std::out_of_range("panoType");
  if (pano->ViewableType() == ViewableType::Pano) {
    const auto& still = static_cast<const Pano&>(*pano);
    const auto pictures = still.Image() && still.Image()->Textures ? *still.Image()->Textures : std::vector<TextureRef>{};
    const auto& depthPicture = still.Depthmaps && !still.Depthmaps->empty() ? still.Depthmaps->front() : nullptr;
    const auto depths = depthPicture && depthPicture->Textures ? *depthPicture->Textures : std::vector<TextureRef>{};
    // A missing depth texture yields null, which is still written to the slot, so the pair does
    // not keep the depth map of the pano it held earlier.
    auto depthAt = [&depths](size_t j) { return j < depths.size() ? depths[j] : nullptr; };
    const Pair pair = ReceivingPair();
    const bool stereo = IsStereo(pano->PanoType);
    for (size_t j = 0; j < pictures.size() && j < LeftViewMaterials.size(); ++j) {
      for (auto [m, renderer] : {std::pair{pair.left, pair.leftRenderer}, std::pair{pair.right, pair.rightRenderer}}) {
        m->SetTexture(_mainTexId, stereo ? pictures.front() : pictures[j]);
        m->SetTexture(_shaderDepthTexturePropId, stereo ? depthAt(0) : depthAt(j));
        m->SetFloat(_alphaOverrideId, 1.0f);
        m->SetFloat(_displacementPropId, Displacement);
        renderer->gameObject()->SetPosition(targetPosition);
      }
    }
  }
  SetupViewerBasingOnPanoType(pano->PanoType);
  // Switches both pairs on, since OnSwapCompleted hid the pair that is now receiving.
  SetSubViewerActive(true, false);
  // The first pano after a gallery change uses up the flag and may turn the camera. An override
  // beats the pano's own angle, and with neither the camera is left alone. The start screen does
  // not use up the flag, so it still applies to the pano that follows.
  if (pano->Id() != "StartScreen" && ViewerSceneLink::GalleryChange) {
    ViewerSceneLink::GalleryChange = false;
    std::optional<float> angle;
    if (pano->IsAngleSet) angle = pano->PanoLandingAngle;
    if (pano->OverridePanoLandingAngle()) angle = pano->ConsumeLandingAngleOverride();
    if (angle && engine::IsAlive(_cameraController)) _cameraController->SetCameraLandingAngle(*angle);
  }
}

void DepthmapSubviewer2D::SwapWithDuration(float fadeTime) {
  // Set before the move starts because a fadeTime of 0 completes the whole move, callback
  // included, inside the call below.
  _duringSwap = true;
  const Pair current = CurrentPanoRendererIsPrimary ? PrimaryPair() : SecondaryPair();
  const Pair next = CurrentPanoRendererIsPrimary ? SecondaryPair() : PrimaryPair();
  std::weak_ptr<DepthmapSubviewer2D> weak = std::static_pointer_cast<DepthmapSubviewer2D>(shared_from_this());
  MaterialFaderV2::MoveToNextDepthmapPano(current.left, current.right, next.left, next.right, _alphaOverrideId,
                                          _displacementPropId, Displacement, targetPosition.x, targetPosition.y,
                                          targetPosition.z, playerTransform, fadeTime, [weak] {
                                            if (auto s = engine::Live(weak)) s->OnSwapped();
                                          });
}

// Player and spheres return to the origin together, so the view does not jump: after a move to (2,
// 0, 3) the player stands at the centre of the new spheres, and still does once all are at zero.
// With the offsets cleared, the next change is a plain cross-fade unless a new offset is set.
void DepthmapSubviewer2D::OnSwapCompleted() {
  CurrentPanoRendererIsPrimary = !CurrentPanoRendererIsPrimary;
  if (playerTransform) playerTransform->SetPosition({0, 0, 0});
  for (auto& renderer : {LeftViewRenderer, RightViewRenderer, SecondaryLeftViewRenderer, SecondaryRightViewRenderer})
    renderer->gameObject()->SetPosition({0, 0, 0});
  offsetX = offsetZ = 0;
  Transition3DOffset = {0, 0};
  targetPosition = {0, 0, 0};
  // The flag has already been flipped, so the pair that is now not current is the one that has
  // just faded out.
  const Pair old = CurrentPanoRendererIsPrimary ? SecondaryPair() : PrimaryPair();
  old.leftRenderer->gameObject()->SetActive(false);
  old.rightRenderer->gameObject()->SetActive(false);
  HavePreparedPano = false;
}

void DepthmapSubviewer2D::SetSubViewerActive(bool active, bool forceBothEyes) {
  LeftViewRenderer->gameObject()->SetActive(active);
  SecondaryLeftViewRenderer->gameObject()->SetActive(active);
  const bool right = active && (Temp::_VRMode || CBDVRController::VRon || forceBothEyes);
  RightViewRenderer->gameObject()->SetActive(right);
  SecondaryRightViewRenderer->gameObject()->SetActive(right);
  // Hiding the sub-viewer resets the roles, so the next pano goes into the primary pair.
  if (!active) CurrentPanoRendererIsPrimary = false;
}

}  // namespace Varnok::Pano
