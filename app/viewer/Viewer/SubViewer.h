#pragma once
// Base of the sub-viewers: each eye has its own renderer with its own copies of the
// viewer's materials. Every material has a primary slot ("_MainTex", on screen) and a
// secondary slot ("_SecondaryTex", the incoming pano) blended by "_BlendFactor";
// "_AlphaOverride" fades the whole viewer.
//
// Cycle: SetPano puts the pictures into the secondary slots (HavePreparedPano), a swap
// fades "_BlendFactor" to 1 and then commits (primary slot := secondary, blend 0, secondary
// cleared). E_OnSwapped runs after every swap (the commit first), then the one-shot
// subscribers in subscription order. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/render/MeshRenderer.h"
#include "viewer/Viewer/ISubViewer.h"
#include "viewer/content_model/ContentEnums.h"

namespace Varnok {
class CameraController;
}

namespace Varnok::Pano {

class SubViewer : public engine::Component, public ISubViewer {
 public:
  using MaterialRef = std::shared_ptr<engine::render::Material>;
  using Materials = std::vector<MaterialRef>;

  SubViewer();

  std::shared_ptr<engine::Object> playerTransform;
  // Turns the view to a pano's landing angle; none leaves the view as it is.
  std::shared_ptr<CameraController> _cameraController;
  std::shared_ptr<engine::render::MeshRenderer> LeftViewRenderer;
  std::shared_ptr<engine::render::MeshRenderer> RightViewRenderer;
  std::shared_ptr<TestOverlay> _leftOverlay;
  std::shared_ptr<TestOverlay> _rightOverlay;

  Materials m_materials;
  Materials LeftViewMaterials;
  Materials RightViewMaterials;
  bool _duringSwap = false;
  bool HavePreparedPano = false;

  std::shared_ptr<TestOverlay> LeftOverlay() const override { return _leftOverlay; }
  std::shared_ptr<TestOverlay> RightOverlay() const override { return _rightOverlay; }
  engine::Delegate<void()>& E_OnSwapped() override { return _onSwapped; }
  engine::Delegate<void()>& E_OneShotOnSwapped() override { return _oneShotOnSwapped; }
  engine::Delegate<void()>& E_OneShotOnFadedOut() override { return _oneShotOnFadedOut; }
  engine::Delegate<void()>& E_OneShotOnFadedIn() override { return _oneShotOnFadedIn; }

  void SetPirateMode(bool active) override = 0;
  virtual void InitializeViewerSetupsByPanoType() = 0;
  void Initialize(const Materials& panoViewerMaterials, const MaterialRef& overlayMaterial) override;
  void SetPano(const std::shared_ptr<PanoramicContent>& pano) override;
  void SetBlendFactor(float) override {}
  void SetAlphaOverride(float) override {}
  void SetSubViewerActive(bool active, bool forceBothEyes) override;
  void SwapWithDuration(float fadeTime) override;
  void FadeInWithDuration(float fadeTime) override;
  void FadeOutWithDuration(float fadeTime) override;
  virtual void OnSwapped();
  virtual void OnFadedIn();
  virtual void OnFadedOut();
  virtual void SetupViewerBasingOnPanoType(PanoType panoType);

  // Landing angle of a pano about to be shown: its own, a one-shot override, or the shared
  // session room's when following a presenter.
  void SetLandingAngle(std::optional<float> angle);
  static bool IsStereo(PanoType type);

 protected:
  void HandleOverlays(const std::shared_ptr<PanoramicContent>& pano);
  void ApplyLandingAngle(const std::shared_ptr<PanoramicContent>& pano);
  // Primary slot := secondary slot (texture, offset, scale), blend 0, secondary cleared.
  void CommitMaterial(engine::render::Material& material) const;
  std::weak_ptr<SubViewer> Self();

  int _mainTexId, _secondaryTexId, _depthMapId, _depthSecondaryTexId, _blendFactorId, _alphaOverrideId;
  std::map<PanoType, std::function<void()>> d_viewerSetupByPanoType;

 private:
  engine::Delegate<void()> _onSwapped, _oneShotOnSwapped, _oneShotOnFadedOut, _oneShotOnFadedIn;
};

}  // namespace Varnok::Pano
