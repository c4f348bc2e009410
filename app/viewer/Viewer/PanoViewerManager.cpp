/*
 * Sends a pano to the viewer mapped to its type and guards each request with one ready flag.
 * ViewPano and ViewPanoInstantly lower the flag; a one-shot event of the viewer, or the end of the
 * instant path, raises it again. Awake puts the component in a scene-wide slot and runs the
 * one-time setup, which must precede the view calls because it fills the type map and the current
 * viewer. While two viewers fade, the current viewer is still the outgoing one, so calls forwarded
 * to it reach that one until the fade ends.
 */
#include "viewer/Viewer/PanoViewerManager.h"

#include "engine/Timeline.h"

#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Settings/SettingsManager.h"
#include "input/InputManagement/StateManager.h"
#include "foundation/startup/VrDevice.h"
#include "viewer/Viewer/IViewer.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

namespace {
// Takes the first live component that implements IViewer. A null object, or one without such a
// component, gives null, so an unset reference ends up as a null map entry and does not fail here.
std::shared_ptr<IViewer> ViewerOn(const std::shared_ptr<engine::Object>& object) {
  if (!object) return nullptr;
  for (const auto& component : object->components())
    if (auto viewer = std::dynamic_pointer_cast<IViewer>(component); viewer && component->alive()) return viewer;
  return nullptr;
}
// A weak slot, so that registering a manager does not keep it in memory after its scene lets go of
// it.
std::weak_ptr<PanoViewerManager>& SceneSlot() {
  static std::weak_ptr<PanoViewerManager> slot;
  return slot;
}
}  // namespace

std::shared_ptr<PanoViewerManager> PanoViewerManager::InScene() {
  auto manager = SceneSlot().lock();
  // The lock succeeds as long as someone still holds the object, so liveness is asked separately.
  return engine::IsAlive(manager) ? manager : nullptr;
}

void PanoViewerManager::ResetInScene() { SceneSlot().reset(); }

void PanoViewerManager::Awake() {
  SceneSlot() = std::static_pointer_cast<PanoViewerManager>(shared_from_this());
  Initialize();
}

void PanoViewerManager::Initialize() {
  // Initialize is public and Awake calls it too; a second run would subscribe the state handlers
  // twice.
  if (_initialized) return;
  _initialized = true;
  currentViewer = ViewerOn(InitialViewerTransform);
  auto self = engine::WeakSelf(this);
  StateManager::SubscribeToStateChangeEvent("HUD", [self] {
    if (auto m = engine::Live(self)) m->SetPirateMode(true);
  });
  StateManager::SubscribeToStateChangeEvent("Default", [self] {
    if (auto m = engine::Live(self)) m->SetPirateMode(false);
  });
  InitializeViewersByPanoType();
}

void PanoViewerManager::InitializeViewersByPanoType() {
  const auto spherical = ViewerOn(SphericalViewer), vstrip = ViewerOn(VstripViewer), depth = ViewerOn(DepthmapViewer2D);
  for (auto type : {PanoType::SphericalMonoStandard, PanoType::SphericalStereoStandard, PanoType::VidSphericalMono,
                    PanoType::VidSphericalStereo})
    d_viewersByPanoType[type] = spherical;
  d_viewersByPanoType[PanoType::CubeStripMonoHorizontal] = vstrip;
  d_viewersByPanoType[PanoType::CubeStripStereoHorizontal] = vstrip;
  d_viewersByPanoType[PanoType::SphericalMonoDepthmap] = depth;
  d_viewersByPanoType[PanoType::SphericalStereoDepthmap] = depth;
}

std::shared_ptr<IViewer> PanoViewerManager::ViewerFor(PanoType type) const {
  // The type is rewritten at each lookup, so a changed setting counts from the next pano without
  // rebuilding the map. SphericalMonoDepthmap is looked up as SphericalStereoStandard, which leads
  // to the same viewer as the mono type. The pano keeps its own type, so the sub-viewer still
  // applies its mono setup.
  if ((type == PanoType::SphericalMonoDepthmap || type == PanoType::SphericalStereoDepthmap) &&
      SettingsManager::CurrentDevSettings()->DisableDepthmaps())
    type = PanoType::SphericalStereoStandard;
  // Throws std::out_of_range for a type that InitializeViewersByPanoType did not enter.
  return d_viewersByPanoType.at(type);
}

void PanoViewerManager::ViewPano(const std::shared_ptr<PanoramicContent>& pano) {
  if (!_isReadyToViewNewPano) return;
  _isReadyToViewNewPano = false;
  engine::Timeline::Mark("viewer cross-fade");
  auto viewer = ViewerFor(pano->PanoType);
  viewer->SetPano(pano);
  auto self = engine::WeakSelf(this);
  // Within one viewer the new picture blends over the old. The handler is added before SwapPano so
  // that even a swap ending at once is reported.
  if (viewer == currentViewer) {
    viewer->E_OneShotOnFinishedSwapping().Add([self] {
      if (auto m = engine::Live(self)) m->OnReadyToViewNewPano();
    });
    viewer->SwapPano();
    return;
  }
  // The old viewer is switched off while currentViewer still names it; with the two statements
  // exchanged, the new viewer would vanish instead. Readiness comes last, so subscribers already
  // find the new current viewer.
  auto handler = [self, viewer] {
    auto m = engine::Live(self);
    if (!m) return;
    m->currentViewer->SetViewerActive(false, false);
    m->currentViewer = viewer;
    m->OnReadyToViewNewPano();
  };
  // The viewer in front is the one that fades. With the rig's depths, going from spherical (1) to
  // depth map (0) fades the new viewer in over the old. Going back, 1 < 0 is false, so the new
  // viewer is loaded behind and the old one fades out to uncover it.
  if (viewer->Depth() < currentViewer->Depth()) {
    viewer->E_OneShotOnFinishedFadeIn().Add(handler);
    viewer->LoadViewInstantly();
    viewer->FadeIn(_fadeTime);
  } else {
    currentViewer->E_OneShotOnFinishedFadeOut().Add(handler);
    viewer->LoadViewInstantly();
    currentViewer->FadeOut(_fadeTime);
  }
}

void PanoViewerManager::OnReadyToViewNewPano() {
  engine::Timeline::Mark("viewer ready");
  // Raised before the subscribers run, so that one of them can call ViewPano from its callback and
  // have it accepted.
  _isReadyToViewNewPano = true;
  ActionExtentions::InvokeAndClear(E_OneShonOnReadyToViewNewPano, E_OneShonOnReadyToViewNewPano);
  // What was added to the one-shot while it ran went with it.
  RaiseReadyNoticeDropped();
  ActionExtentions::InvokeIfNotNull(E_OnReadyToViewNewPano);
}

void PanoViewerManager::RaiseReadyNoticeDropped() {
  // Taken out first: a waiter that subscribes again from here waits for the next report.
  auto dropped = E_OneShotOnReadyNoticeDropped;
  E_OneShotOnReadyNoticeDropped = nullptr;
  ActionExtentions::InvokeIfNotNull(dropped);
}

void PanoViewerManager::ViewPanoInstantly(const std::shared_ptr<PanoramicContent>& pano, bool useEvents) {
  if (!_isReadyToViewNewPano) return;
  _isReadyToViewNewPano = false;
  auto viewer = ViewerFor(pano->PanoType);
  viewer->SetPano(pano);
  viewer->LoadViewInstantly();
  if (viewer != currentViewer) currentViewer->SetViewerActive(false, false);
  currentViewer = viewer;
  // Without events the flag rises silently, and one-shot subscribers stay registered for a later
  // report.
  if (useEvents) {
    OnReadyToViewNewPano();
  } else {
    _isReadyToViewNewPano = true;
  }
}

void PanoViewerManager::OnLoadingPanoIntoMemoryFailure() {
  E_OneShonOnReadyToViewNewPano = nullptr;
  RaiseReadyNoticeDropped();
  _isReadyToViewNewPano = true;
  ActionExtentions::InvokeIfNotNull(E_OnReadyToViewNewPano);
}

void PanoViewerManager::SetPirateMode(bool active) {
  if (VrDevice::Model == VrDevice::VrModel::NonVRWin) return;
  // While a view change is under way, a request to switch on is passed to the viewer as off.
  currentViewer->SetPirateMode(active && IsReadyToViewNewPano());
}

void PanoViewerManager::RefreshViewerVisibility() { currentViewer->SetViewerActive(true, false); }
void PanoViewerManager::ViewVariant(int index) { currentViewer->ViewVariant(index); }
void PanoViewerManager::ViewNextVariant() { currentViewer->ViewNextVariant(); }
void PanoViewerManager::ViewPreviousVariant() { currentViewer->ViewPreviousVariant(); }

}  // namespace Varnok::Pano
