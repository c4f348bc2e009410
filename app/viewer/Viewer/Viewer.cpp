/*
 * Relays viewer-level calls to the sub-viewer that the current type selects, and turns that
 * sub-viewer's one-shot events into the viewer's own. Initialize has to run first, since it fills
 * the lookup the relays read. A swap goes through a registered action, a fade straight to the
 * sub-viewer; in both cases the callback holds the viewer weakly and does nothing once it is gone.
 */
#include "viewer/Viewer/Viewer.h"

#include "foundation/Extensions/ActionExtentions.h"
#include "viewer/Viewer/SubViewer.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

void Viewer::Initialize() {
  if (_initialized) return;
  _initialized = true;
  // The first live component that implements ISubViewer wins. With no match primarySubViewer keeps
  // what it held, and the call after the loop needs it to be non-null.
  for (const auto& component : PrimarySubViewerTransform->components())
    if (auto subViewer = std::dynamic_pointer_cast<ISubViewer>(component); subViewer && component->alive()) {
      primarySubViewer = subViewer;
      break;
    }
  primarySubViewer->Initialize(ViewerMaterials, OverlayMaterial);
  d_subViewersByType[SubViewerType::Primary] = primarySubViewer;
}

// Throws std::out_of_range for a type with no entry; Initialize enters Primary alone.
std::shared_ptr<ISubViewer> Viewer::CurrentSubViewer() const { return d_subViewersByType.at(currentSubViewerType); }

void Viewer::RegisterSwappingAction() {
  auto self = engine::WeakSelf(this);
  d_panoSwappingActionsBySubviewerType[SubViewerType::Primary] = [self] {
    auto viewer = engine::Live(self);
    if (!viewer) return;
    auto subViewer = viewer->primarySubViewer;
    // Subscribed before the swap starts, so a swap that ends within the call still reports its
    // finish.
    subViewer->E_OneShotOnSwapped().Add([self] {
      if (auto v = engine::Live(self))
        ActionExtentions::InvokeAndClear(v->E_OneShotOnFinishedSwapping(), v->E_OneShotOnFinishedSwapping());
    });
    subViewer->SwapWithDuration(viewer->SwapDuration());
  };
}

void Viewer::SetPano(const std::shared_ptr<PanoramicContent>& pano) {
  _currentPanoramic = pano;
  CurrentSubViewer()->SetPano(pano);
}

void Viewer::SwapPano() {
  CurrentVariantIndex = 0;
  d_panoSwappingActionsBySubviewerType.at(currentSubViewerType)();
}

// Both direct loads bypass the registered action, so they add no finish subscriber and leave
// CurrentVariantIndex alone.
void Viewer::LoadViewInstantly() { CurrentSubViewer()->SwapWithDuration(0); }
void Viewer::LoadViewFading(float fadeTime) { CurrentSubViewer()->SwapWithDuration(fadeTime); }

void Viewer::FadeIn(float duration) {
  auto self = engine::WeakSelf(this);
  auto subViewer = CurrentSubViewer();
  subViewer->E_OneShotOnFadedIn().Add([self] {
    if (auto v = engine::Live(self))
      ActionExtentions::InvokeAndClear(v->E_OneShotOnFinishedFadeIn(), v->E_OneShotOnFinishedFadeIn());
  });
  subViewer->FadeInWithDuration(duration);
}

void Viewer::FadeOut(float duration) {
  auto self = engine::WeakSelf(this);
  auto subViewer = CurrentSubViewer();
  subViewer->E_OneShotOnFadedOut().Add([self] {
    if (auto v = engine::Live(self))
      ActionExtentions::InvokeAndClear(v->E_OneShotOnFinishedFadeOut(), v->E_OneShotOnFinishedFadeOut());
  });
  subViewer->FadeOutWithDuration(duration);
}

void Viewer::SetViewerActive(bool active, bool forceBothEyes) {
  CurrentSubViewer()->SetSubViewerActive(active, forceBothEyes);
}

// Dropped while no pano is set or the current one is not stereo.
void Viewer::SetPirateMode(bool active) {
  if (_currentPanoramic && SubViewer::IsStereo(_currentPanoramic->PanoType)) CurrentSubViewer()->SetPirateMode(active);
}

void Viewer::ViewNextVariant() {
  if (!_currentPanoramic || _currentPanoramic->AnimationSpots.empty()) return;
  // Wraps at the end: with 3 spots, index 2 gives (2 + 1) % 3 = 0. The empty check above also
  // keeps the divisor from being zero.
  ViewVariant((CurrentVariantIndex + 1) % static_cast<int>(_currentPanoramic->AnimationSpots.size()));
}

void Viewer::ViewPreviousVariant() {
  if (!_currentPanoramic || _currentPanoramic->AnimationSpots.empty()) return;
  ViewVariant((CurrentVariantIndex - 1) % static_cast<int>(_currentPanoramic->AnimationSpots.size()));
}

}  // namespace Varnok::Pano
