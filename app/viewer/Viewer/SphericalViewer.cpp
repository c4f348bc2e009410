/*
 * Shows spherical pictures by setting which part of a texture each eye samples. The setup stored
 * for a pano type writes scale and offset to the secondary texture slot; the swap then blends that
 * slot in and commits it to the main one. Pirate mode runs its own blend through the same slots of
 * the left eye, so it gives way to a prepared pano. Frames of a playing video are written directly
 * to whichever slot holds the pano at that moment.
 */
#include "viewer/Viewer/SphericalViewer.h"

#include "foundation/Settings/SettingsManager.h"
#include "engine/video/VideoPlayer.h"
#include "overlays/Animation/TestOverlay.h"
#include "viewer/Viewer/MaterialFaderV2.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "viewer/content_model/VideoPano.h"

namespace Varnok::Pano {

void HideOverlays(const ISubViewer& subViewer) {
  for (auto& overlay : {subViewer.LeftOverlay(), subViewer.RightOverlay()})
    if (overlay && overlay->gameObject()) overlay->gameObject()->SetActive(false);
}

void ShowLoadedOverlaysForPirateMode(const ISubViewer& subViewer, bool active) {
  for (auto& overlay : {subViewer.LeftOverlay(), subViewer.RightOverlay()})
    if (overlay && overlay->AnimationLoaded && overlay->gameObject()) overlay->gameObject()->SetActive(!active);
}

void SphericalViewer::Initialize() {
  Viewer::Initialize();
  RegisterSwappingAction();
  primarySubViewer->SetBlendFactor(0);
}

void SphericalViewer::FadeOut(float duration) {
  // The fade changes the eye materials, and the overlays are separate objects with their own
  // material, so they would stay visible over the fading picture.
  HideOverlays(*CurrentSubViewer());
  Viewer::FadeOut(duration);
}

std::vector<std::shared_ptr<TestOverlay>> SphericalViewer::LeftOverlays() const {
  return {primarySubViewer->LeftOverlay()};
}

void SphericalSubViewer::SetPano(const std::shared_ptr<PanoramicContent>& pano) {
  m_panoramic = pano;
  SubViewer::SetPano(pano);
}

void SphericalSubViewer::InitializeViewerSetupsByPanoType() {
  auto self = std::static_pointer_cast<SphericalSubViewer>(shared_from_this());
  // The setups are stored in the sub-viewer itself; a shared pointer captured in them would form a
  // cycle and keep it alive for good.
  std::weak_ptr<SphericalSubViewer> weak = self;
  auto mono = [weak] {
    auto s = engine::Live(weak);
    if (!s) return;
    for (auto& m : s->LeftViewMaterials) m->SetTextureScale(s->_secondaryTexId, {1, 1}), m->SetTextureOffset(s->_secondaryTexId, {0, 0});
    for (auto& m : s->RightViewMaterials) m->SetTextureScale(s->_secondaryTexId, {1, 1});
  };
  auto stereo = [weak] {
    auto s = engine::Live(weak);
    if (!s) return;
    const bool pirate = SettingsManager::CurrentDevSettings()->PirateMode();
    for (auto& m : s->LeftViewMaterials)
      m->SetTextureScale(s->_secondaryTexId, {1, 0.5f}), m->SetTextureOffset(s->_secondaryTexId, {0, pirate ? 0.5f : 0.0f});
    for (auto& m : s->RightViewMaterials) m->SetTextureScale(s->_secondaryTexId, {1, 0.5f});
  };
  // The depth-map types have setups here as well, because such a pano keeps its own type when it
  // is shown as a plain photo.
  for (auto type : {PanoType::SphericalMonoStandard, PanoType::SphericalMonoDepthmap, PanoType::VidSphericalMono})
    d_viewerSetupByPanoType[type] = mono;
  for (auto type : {PanoType::SphericalStereoStandard, PanoType::SphericalStereoDepthmap, PanoType::VidSphericalStereo})
    d_viewerSetupByPanoType[type] = stereo;
}

void SphericalSubViewer::SetPirateMode(bool active) {
  // A prepared pano already occupies the secondary slot that the switch needs. A call that comes
  // while an earlier switch is still blending is dropped.
  if (HavePreparedPano || !SettingsManager::CurrentDevSettings()->PirateMode() || _switchingPirateMode) return;
  _switchingPirateMode = true;
  ShowLoadedOverlaysForPirateMode(*this, active);
  for (auto& m : LeftViewMaterials) {
    // Both slots hold the same picture and differ in offset, so the blend moves the left eye from
    // one half of a stereo picture to the other: to 0.0 when switching on, to 0.5 when switching
    // off. The scale is still in place, since CommitMaterial leaves it in the secondary slot.
    m->SetTexture(_secondaryTexId, m->GetTexture(_mainTexId));
    m->SetTextureOffset(_secondaryTexId, {0, active ? 0.0f : 0.5f});
  }
  auto weak = engine::WeakSelf(this);
  MaterialFaderV2::FadeInWithDuration(LeftViewMaterials, _blendFactorId, 0.5f, [weak] {
    auto s = engine::Live(weak);
    if (!s) return;
    s->_switchingPirateMode = false;
    // A pano prepared during the blend now owns the secondary slot. Committing here would bring it
    // to the main slot before its own swap.
    if (s->HavePreparedPano) return;
    for (auto& m : s->LeftViewMaterials) s->CommitMaterial(*m);
  });
}

void SphericalSubViewer::LateUpdate() {
  // This check also makes the static_cast to VideoPano below valid.
  if (!m_panoramic || m_panoramic->ViewableType() != ViewableType::VideoPano) return;
  if (!ViewerSceneLink::ViewedPanoId || ViewerSceneLink::ViewedPanoId() != m_panoramic->Id()) return;
  if (!ViewerSceneLink::VideoPlayerOf) return;
  auto player = ViewerSceneLink::VideoPlayerOf(static_cast<const VideoPano&>(*m_panoramic));
  if (!player || !player->IsPlaying()) return;
  auto frame = player->GetTexture();
  if (!frame) return;
  // Until the swap is committed, the main slot belongs to the outgoing picture, so frames go to
  // the secondary slot; afterwards they go to the main one.
  const int slot = _duringSwap ? _secondaryTexId : _mainTexId;
  for (auto& m : m_materials) m->SetTexture(slot, frame);
}

}  // namespace Varnok::Pano
