/*
 * Lays a cube strip on the face materials and cross-fades the left eye to the right eye's picture.
 * The layouts are stored as functions per pano type, picked by whether the texture plug-in
 * supports tiles, and act on the secondary slot so that the commit after a swap carries them to
 * the screen. The cross-fade borrows the same secondary slots and therefore gives way to a
 * prepared pano.
 */
#include "viewer/Viewer/VstripViewer.h"

#include "foundation/Settings/SettingsManager.h"
#include "overlays/Animation/TestOverlay.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/Viewer/MaterialFaderV2.h"
#include "viewer/Viewer/SphericalViewer.h"

namespace Varnok::Pano {

void VstripViewer::Initialize() {
  // The base call comes first because it finds primarySubViewer, which is dereferenced below.
  Viewer::Initialize();
  RegisterSwappingAction();
  primarySubViewer->SetBlendFactor(0);
}

void VstripViewer::FadeOut(float duration) {
  HideOverlays(*CurrentSubViewer());
  Viewer::FadeOut(duration);
}

std::vector<std::shared_ptr<TestOverlay>> VstripViewer::LeftOverlays() const { return {primarySubViewer->LeftOverlay()}; }

void VstripSubViewer::InitializeViewerSetupsByPanoType() {
  auto weak = engine::WeakSelf(this);
  const bool tiles = TexturePluginsController::Instance()->SupportTilledTextures();
  // Wraps a per-face placement into a setup that visits both eyes. The stored function holds the
  // sub-viewer weakly, because a strong reference in its own map would keep it alive forever.
  auto layout = [weak](std::function<void(engine::render::Material&, size_t face, bool leftEye)> place) {
    return [weak, place] {
      auto s = engine::Live(weak);
      if (!s) return;
      for (size_t i = 0; i < s->LeftViewMaterials.size(); ++i) place(*s->LeftViewMaterials[i], i, true);
      for (size_t i = 0; i < s->RightViewMaterials.size(); ++i) place(*s->RightViewMaterials[i], i, false);
      for (auto& m : s->m_materials) m->SetRenderQueue(2000);
    };
  };
  const int slot = _secondaryTexId;
  if (tiles) {
    auto whole = layout([slot](engine::render::Material& m, size_t, bool) {
      m.SetTextureScale(slot, {1, 1});
      m.SetTextureOffset(slot, {0, 0});
    });
    d_viewerSetupByPanoType[PanoType::CubeStripMonoHorizontal] = whole;
    d_viewerSetupByPanoType[PanoType::CubeStripStereoHorizontal] = whole;
  } else {
    d_viewerSetupByPanoType[PanoType::CubeStripMonoHorizontal] =
        layout([slot](engine::render::Material& m, size_t face, bool) {
          // Face 3 gets offset 3 / 6 = 0.5 and so samples the strip from 0.5 to about 0.667.
          m.SetTextureScale(slot, {1.0f / 6, 1});
          m.SetTextureOffset(slot, {static_cast<float>(face) / 6, 0});
        });
    d_viewerSetupByPanoType[PanoType::CubeStripStereoHorizontal] =
        layout([slot](engine::render::Material& m, size_t, bool leftEye) {
          m.SetTextureScale(slot, {1.0f / 6, 1});
          m.SetTextureOffset(slot, {leftEye ? 1.0f / 6 : 2.0f / 3, 0});
        });
  }
}

void VstripSubViewer::SetPirateMode(bool active) {
  // A prepared pano occupies the secondary slots, and a running fade is still using them, so
  // either one turns the request away.
  if (HavePreparedPano || !SettingsManager::CurrentDevSettings()->PirateMode() || _switchingPirateMode) return;
  _switchingPirateMode = true;
  ShowLoadedOverlaysForPirateMode(*this, active);
  texturesCache.clear();
  for (size_t i = 0; i < LeftViewMaterials.size(); ++i) {
    texturesCache.push_back(LeftViewMaterials[i]->GetTexture(_mainTexId));
    if (i < RightViewMaterials.size())
      LeftViewMaterials[i]->SetTexture(_secondaryTexId, RightViewMaterials[i]->GetTexture(_mainTexId));
  }
  auto weak = engine::WeakSelf(this);
  MaterialFaderV2::FadeInWithDuration(LeftViewMaterials, _blendFactorId, 0.5f, [weak] {
    auto s = engine::Live(weak);
    if (!s) return;
    s->_switchingPirateMode = false;
    // A pano prepared during the half second now owns the secondary slots; committing here would
    // put it on screen early and clear it.
    if (s->HavePreparedPano) return;
    for (auto& m : s->LeftViewMaterials) {
      m->SetTexture(s->_mainTexId, m->GetTexture(s->_secondaryTexId));
      m->SetFloat(s->_blendFactorId, 0.0f);
      m->SetTexture(s->_secondaryTexId, nullptr);
    }
  });
}

}  // namespace Varnok::Pano
