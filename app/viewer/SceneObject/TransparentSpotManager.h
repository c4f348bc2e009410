#pragma once
// The transparent-spot views of the shown pano's constellation: its transparent, then its
// depth-map, then its public spots. The content manager owns one per viewer scene: on a
// pano selection SetupTransparentSpotsByConstellation(none) removes the old views; when the
// new pano is ready, SetupTransparentSpotsByConstellation(its constellation) and
// EnableActiveSpots(). A spot that cannot be shown is logged and left out. The raycaster
// that hits the spot colliders is enabled exactly while there is a spot. A used spot that
// leads to a pano raises E_OnTransparentSpotClicked. Main thread only.
#include <memory>
#include <vector>

#include "engine/Delegate.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "viewer/SceneObject/TransparentSpotView.h"

namespace Varnok::Pano {

class PanoConstellation;

class TransparentSpotManager {
 public:
  static constexpr const char* templatePath = "SceneElements/TransparentSpotView";

  engine::Delegate<void(const std::shared_ptr<::TransparentSpot>&)> E_OnTransparentSpotClicked;
  bool DebugMode = false;

  explicit TransparentSpotManager(std::shared_ptr<engine::Component> raycaster = nullptr);
  ~TransparentSpotManager();
  TransparentSpotManager(const TransparentSpotManager&) = delete;
  TransparentSpotManager& operator=(const TransparentSpotManager&) = delete;

  bool ContainsActiveSpots() const { return !_activeSpots.empty(); }
  void SetupTransparentSpotsByConstellation(const std::shared_ptr<PanoConstellation>& constellation);
  void SetCurrentConstellation(const std::shared_ptr<PanoConstellation>& constellation);
  void ConfigureActiveSpots();
  void EnableActiveSpots();
  void UpdateSpotStates() { EnableActiveSpots(); }
  void RemoveTransparentSpots();
  void RecycleSpotViewObject(const std::shared_ptr<TransparentSpotView>& view) { _spotPool.PoolElement(view); }
  void EnableDebug(bool enable);
  static void TransparentSpotPointedChange(const std::shared_ptr<TransparentSpotView>& view) {
    TransparentSpotView::TransparentSpotPointedChange(view);
  }

  const std::vector<std::shared_ptr<TransparentSpotView>>& activeSpots() const { return _activeSpots; }
  const std::shared_ptr<engine::Component>& raycaster() const { return transparentSpotRaycaster; }

 private:
  SceneElementPool<::TransparentSpot, TransparentSpotView> _spotPool;
  std::vector<std::shared_ptr<TransparentSpotView>> _activeSpots;
  std::shared_ptr<PanoConstellation> currentConstellation;
  std::shared_ptr<engine::Component> transparentSpotRaycaster;
  engine::CallbackKey updateKey_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Varnok::Pano
