#pragma once
// Base of the viewers: owns the primary sub-viewer (found on PrimarySubViewerTransform and
// given copies of ViewerMaterials when the viewer is created) and passes the manager's
// calls to it. SwapPano cross-fades over SwapDuration() and then runs
// E_OneShotOnFinishedSwapping once; FadeIn/FadeOut likewise with their events. Main thread.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/render/Material.h"
#include "viewer/Viewer/ISubViewer.h"
#include "viewer/Viewer/IViewer.h"

namespace Varnok::Pano {

class Viewer : public engine::Component, public IViewer {
 public:
  std::shared_ptr<engine::Object> PrimarySubViewerTransform;
  std::vector<std::shared_ptr<engine::render::Material>> ViewerMaterials;
  std::shared_ptr<engine::render::Material> OverlayMaterial;
  std::shared_ptr<ISubViewer> primarySubViewer;
  SubViewerType currentSubViewerType = SubViewerType::Primary;
  std::map<SubViewerType, std::shared_ptr<ISubViewer>> d_subViewersByType;
  int _depth = 1;
  int CurrentVariantIndex = 0;
  std::shared_ptr<PanoramicContent> _currentPanoramic;

  // The creation hook.
  void Awake() override { Initialize(); }
  virtual void Initialize();

  int Depth() const override { return _depth; }
  engine::Delegate<void()>& E_OneShotOnFinishedFadeIn() override { return _oneShotOnFinishedFadeIn; }
  engine::Delegate<void()>& E_OneShotOnFinishedFadeOut() override { return _oneShotOnFinishedFadeOut; }
  engine::Delegate<void()>& E_OneShotOnFinishedSwapping() override { return _oneShotOnFinishedSwapping; }

  void SetPano(const std::shared_ptr<PanoramicContent>& pano) override;
  void SwapPano() override;
  void LoadViewInstantly() override;
  void LoadViewFading(float fadeTime);
  void FadeIn(float duration) override;
  void FadeOut(float duration) override;
  void SetViewerActive(bool active, bool forceBothEyes) override;
  void SetPirateMode(bool active) override;
  void ViewVariant(int) override {}
  void ViewNextVariant() override;
  void ViewPreviousVariant() override;

  std::shared_ptr<ISubViewer> CurrentSubViewer() const;

 protected:
  // Cross-fade time of the next SwapPano.
  virtual float SwapDuration() = 0;
  // Registers the swapping action of the primary sub-viewer.
  void RegisterSwappingAction();

  std::map<SubViewerType, std::function<void()>> d_panoSwappingActionsBySubviewerType;

 private:
  bool _initialized = false;
  engine::Delegate<void()> _oneShotOnFinishedFadeIn, _oneShotOnFinishedFadeOut, _oneShotOnFinishedSwapping;
};

}  // namespace Varnok::Pano
