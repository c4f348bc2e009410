/*
 * Adds a depth picture to the base viewer's two-slot swap. SetPano writes the incoming depth
 * texture into the secondary slot, the setup for the pano type sets scale and offset there, and
 * the E_OnSwapped handler copies all three into the shown slot. The viewer class only moves
 * SphereTransform around these steps.
 */
#include "viewer/Viewer/DepthmapViewer.h"

#include <glm/gtc/quaternion.hpp>
#include <stdexcept>

#include "foundation/Settings/SettingsManager.h"
#include "engine/render/Shader.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

void DepthmapViewer::Initialize() {
  Viewer::Initialize();
  RegisterSwappingAction();
  auto self = engine::WeakSelf(this);
  // Subscribed after the base set-up, since primarySubViewer must exist by now. The weak reference
  // keeps the event from holding the viewer alive.
  primarySubViewer->E_OnSwapped().Add([self] {
    if (auto v = engine::Live(self); v && v->SphereTransform) v->SphereTransform->localPosition = {0, 0, 1};
  });
}

void DepthmapViewer::SetPano(const std::shared_ptr<PanoramicContent>& pano) {
  if (SphereTransform) SphereTransform->localPosition = {0, 0, 0};
  Viewer::SetPano(pano);
}

void DepthmapViewer::SwapPano() {
  if (SphereTransform) SphereTransform->localPosition = {0, 0, 0};
  Viewer::SwapPano();
}

void DepthmapSubviewer::Initialize(const Materials& panoViewerMaterials, const MaterialRef& overlayMaterial) {
  _displacementPropId = engine::render::Shader::PropertyToID("_DisplacementAmount");
  SubViewer::Initialize(panoViewerMaterials, overlayMaterial);
  // m_materials is filled by the base Initialize, so the loop has to follow it.
  for (auto& m : m_materials) m->SetFloat(_displacementPropId, 2.5f);
  // The base commit runs first; the depth slot follows it.
  auto weak = engine::WeakSelf(this);
  E_OnSwapped().Add([weak] {
    auto s = engine::Live(weak);
    if (!s) return;
    for (auto& m : s->m_materials) {
      m->SetTexture(s->_depthMapId, m->GetTexture(s->_depthSecondaryTexId));
      m->SetTextureOffset(s->_depthMapId, m->GetTextureOffset(s->_depthSecondaryTexId));
      m->SetTextureScale(s->_depthMapId, m->GetTextureScale(s->_depthSecondaryTexId));
      // Emptying the incoming slot matters when the next pano has no depth picture: SetPano then
      // writes nothing here, and the old depth map would otherwise be committed again under the
      // new picture.
      m->SetTexture(s->_depthSecondaryTexId, nullptr);
    }
  });
}

void DepthmapSubviewer::SetPano(const std::shared_ptr<PanoramicContent>& pano) {
  SubViewer::SetPano(pano);
  // The cast below is valid only for still panos; other content keeps just what the base SetPano
  // did.
  if (pano->ViewableType() != ViewableType::Pano) return;
  const auto& still = static_cast<const Pano&>(*pano);
  const auto& depthPicture = still.Depthmaps && !still.Depthmaps->empty() ? still.Depthmaps->front() : nullptr;
  const auto depths = depthPicture && depthPicture->Textures ? *depthPicture->Textures : std::vector<TextureRef>{};
  if (pano->PanoType == PanoType::SphericalMonoDepthmap) {
    // Depth texture i goes to material i of both eyes, and surplus textures are ignored. The right
    // list is indexed with the left list's bound, so it must be at least as long.
    for (size_t i = 0; i < depths.size() && i < LeftViewMaterials.size(); ++i)
      LeftViewMaterials[i]->SetTexture(_depthSecondaryTexId, depths[i]),
          RightViewMaterials[i]->SetTexture(_depthSecondaryTexId, depths[i]);
  } else if (pano->PanoType == PanoType::SphericalStereoDepthmap && !depths.empty()) {
    // A stereo pano carries both eyes in one texture, so the first picture and first depth texture
    // go to every material, replacing what the base call put in the picture slot.
    const auto& pictures = still.Image() && still.Image()->Textures ? *still.Image()->Textures : std::vector<TextureRef>{};
    for (auto* eye : {&LeftViewMaterials, &RightViewMaterials})
      for (auto& m : *eye) {
        if (!pictures.empty()) m->SetTexture(_secondaryTexId, pictures.front());
        m->SetTexture(_depthSecondaryTexId, depths.front());
      }
  }
  if (ViewerSceneLink::GalleryChange && playerTransform && still.IsAngleSet)
    playerTransform->localRotation = glm::angleAxis(glm::radians(still.PanoLandingAngle), glm::vec3(0, 1, 0));
}

void DepthmapSubviewer::InitializeViewerSetupsByPanoType() {
  auto weak = engine::WeakSelf(this);
  d_viewerSetupByPanoType[PanoType::SphericalMonoDepthmap] = [weak] {
    auto s = engine::Live(weak);
    if (!s) return;
    for (int slot : {s->_secondaryTexId, s->_depthSecondaryTexId}) {
      for (auto& m : s->m_materials) m->SetTextureScale(slot, {1, 1});
      for (auto& m : s->LeftViewMaterials) m->SetTextureOffset(slot, {0, 0});
    }
  };
  d_viewerSetupByPanoType[PanoType::SphericalStereoDepthmap] = [weak] {
    auto s = engine::Live(weak);
    if (!s) return;
    const bool pirate = SettingsManager::CurrentDevSettings()->PirateMode();
    // Picture and depth get the same scale and offset so that they stay aligned. With a vertical
    // scale of 0.5, a left offset of 0 covers 0 to 0.5 of the texture, and an offset of 0.5 covers
    // 0.5 to 1.
    for (int slot : {s->_secondaryTexId, s->_depthSecondaryTexId}) {
      for (auto& m : s->m_materials) m->SetTextureScale(slot, {1, 0.5f});
      for (auto& m : s->LeftViewMaterials) m->SetTextureOffset(slot, {0, pirate ? 0.5f : 0.0f});
    }
  };
}

}  // namespace Varnok::Pano
