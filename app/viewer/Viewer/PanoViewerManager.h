#pragma once
// Puts a pano that is resident in memory on screen: picks the viewer for its type,
// cross-fades inside one viewer or fades between two viewers (the one of smaller Depth in
// front), and reports readiness. Ready means the new pano is fully in view and the next
// ViewPano is accepted; calls while not ready are dropped. On every ready report the
// one-shot subscribers run first (then are cleared), then E_OnReadyToViewNewPano. A load
// failure clears the one-shot subscribers unrun and reports ready.
//
// Waiters that must settle (the asynchronous pano unloads) subscribe to both one-shots:
// E_OneShotOnReadyNoticeDropped runs, and is cleared, whenever the ready one-shot was cleared
// without running what they added: at a load failure, and after a ready report for those
// that subscribed while it ran. A waiter whose ready callback runs removes its drop callback.
//
// InScene(): the scene's viewer manager (the latest one awake and alive), or none.
// Main thread only.
#include <map>
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "viewer/content_model/ContentEnums.h"

namespace Varnok::Pano {

class IViewer;
class PanoramicContent;

class PanoViewerManager : public engine::Component {
 public:
  engine::Delegate<void()> E_OnReadyToViewNewPano;
  engine::Delegate<void()> E_OneShonOnReadyToViewNewPano;
  engine::Delegate<void()> E_OneShotOnReadyNoticeDropped;
  std::shared_ptr<engine::Object> InitialViewerTransform;
  std::shared_ptr<engine::Object> SphericalViewer;
  std::shared_ptr<engine::Object> VstripViewer;
  std::shared_ptr<engine::Object> DepthmapViewer2D;
  // The 3D depth-map viewer; no pano type leads to it.
  std::shared_ptr<engine::Object> DepthmapViewer;

  bool IsReadyToViewNewPano() const { return _isReadyToViewNewPano; }
  void SetIsReadyToViewNewPano(bool ready) { _isReadyToViewNewPano = ready; }

  static std::shared_ptr<PanoViewerManager> InScene();
  // Forgets the scene's viewer manager (tests).
  static void ResetInScene();

  void Awake() override;
  void Initialize();
  void ViewPano(const std::shared_ptr<PanoramicContent>& pano);
  void ViewPanoInstantly(const std::shared_ptr<PanoramicContent>& pano, bool useEvents);
  void OnLoadingPanoIntoMemoryFailure();
  void SetPirateMode(bool active);
  void RefreshViewerVisibility();
  void ViewVariant(int index);
  void ViewNextVariant();
  void ViewPreviousVariant();

  const std::shared_ptr<IViewer>& CurrentViewer() const { return currentViewer; }
  // The viewer of a type (with depth maps disabled, 7 and 8 go to the spherical viewer).
  std::shared_ptr<IViewer> ViewerFor(PanoType type) const;

 private:
  void InitializeViewersByPanoType();
  void OnReadyToViewNewPano();
  void RaiseReadyNoticeDropped();

  bool _isReadyToViewNewPano = true;
  float _fadeTime = 0.5f;
  std::map<PanoType, std::shared_ptr<IViewer>> d_viewersByPanoType;
  std::shared_ptr<IViewer> currentViewer;
  bool _initialized = false;
};

}  // namespace Varnok::Pano
