#pragma once
// The warp views of the shown pano's constellation. The content manager owns one per viewer
// scene: on a pano selection it calls SetupWarpsByConstellation(none), which removes the
// old warps; when the new pano is ready, SetupWarpsByConstellation(its constellation) and
// EnableActiveWarps(). Views follow the constellation's updates (a destination that
// arrives or goes turns its warp on or off). A warp that cannot be shown (its label cannot
// be fitted, its view is broken) is logged and left out; the others are shown. A used
// warp raises E_OnWarpClicked, which forwards to the content manager's warp selection
// (ContentManagerLink::OnWarpSelected) when that is set. Main thread only.
#include <memory>
#include <vector>

#include "engine/Delegate.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "records/SceneObject/Warp.h"
#include "viewer/SceneObject/WarpViewObject.h"

namespace Varnok::Pano {

class PanoConstellation;

class WarpManager {
 public:
  static constexpr const char* templatePath = "SceneElements/WarpViewObject";

  engine::Delegate<void(const std::shared_ptr<::Warp>&)> E_OnWarpClicked;

  WarpManager();
  ~WarpManager();
  WarpManager(const WarpManager&) = delete;
  WarpManager& operator=(const WarpManager&) = delete;

  void SetupWarpsByConstellation(const std::shared_ptr<PanoConstellation>& constellation);
  void SetCurrentConstellation(const std::shared_ptr<PanoConstellation>& constellation);
  void ConfigureActiveWarps();
  void EnableActiveWarps();
  void UpdateWarpStates();
  void RemoveWarps();
  void RecycleWarpViewObject(const std::shared_ptr<WarpViewObject>& view);

  const std::vector<std::shared_ptr<WarpViewObject>>& activeWarps() const { return _activeWarps; }
  SceneElementPool<::Warp, WarpViewObject>& pool() { return _warpPool; }

 private:
  SceneElementPool<::Warp, WarpViewObject> _warpPool;
  std::vector<std::shared_ptr<WarpViewObject>> _activeWarps;
  std::shared_ptr<PanoConstellation> currentConstellation;
  engine::CallbackKey updateKey_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Varnok::Pano
