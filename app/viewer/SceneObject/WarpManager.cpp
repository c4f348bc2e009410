/*
 * Takes views from a pool, binds each to one warp of the current constellation and hands them back
 * when they are disabled. A setup first drops the old views and subscription, then configures the
 * new views; whether they can be used is set afterwards, when EnableActiveWarps or a constellation
 * update runs UpdateState on them. Callbacks given to views and constellations check a shared
 * alive flag, because those objects can outlive the manager.
 */
#include "viewer/SceneObject/WarpManager.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

WarpManager::WarpManager() : _warpPool(3, templatePath) {
  E_OnWarpClicked += [](const std::shared_ptr<::Warp>& warp) {
    if (ContentManagerLink::OnWarpSelected) ContentManagerLink::OnWarpSelected(warp);
  };
}

WarpManager::~WarpManager() {
  *alive_ = false;
  if (currentConstellation) currentConstellation->E_OnUpdated.Remove(updateKey_);
}

void WarpManager::SetupWarpsByConstellation(const std::shared_ptr<PanoConstellation>& constellation) {
  try {
    SetCurrentConstellation(constellation);
    if (constellation && constellation->Count() > 0) {
      auto views = _warpPool.GetElements(static_cast<int>(constellation->Count()));
      _activeWarps.insert(_activeWarps.end(), views.begin(), views.end());
      ConfigureActiveWarps();
    }
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("warps not set up: ") + e.what());
  }
}

// The old subscription is removed while currentConstellation still points to the object that
// issued updateKey_. An empty constellation is stored but not listened to.
void WarpManager::SetCurrentConstellation(const std::shared_ptr<PanoConstellation>& constellation) {
  if (currentConstellation) {
    RemoveWarps();
    currentConstellation->E_OnUpdated.Remove(updateKey_);
  }
  currentConstellation = constellation;
  if (constellation && constellation->Count() > 0) {
    std::weak_ptr<bool> alive = alive_;
    updateKey_ = constellation->E_OnUpdated.Add([this, alive] {
      if (auto a = alive.lock(); a && *a) UpdateWarpStates();
    });
  }
}

void WarpManager::ConfigureActiveWarps() {
  if (!currentConstellation) return;
  std::vector<std::shared_ptr<WarpViewObject>> shown;
  const size_t count = std::min(_activeWarps.size(), currentConstellation->Count());
  std::weak_ptr<bool> alive = alive_;
  auto clicked = [this, alive](const std::shared_ptr<::Warp>& warp) {
    if (auto a = alive.lock(); a && *a) E_OnWarpClicked(warp);
  };
  for (size_t i = 0; i < _activeWarps.size(); ++i) {
    auto& view = _activeWarps[i];
    // Surplus views go straight back: with 4 views and 3 warps, index 3 is pooled.
    if (i >= count) {
      _warpPool.PoolElement(view);
      continue;
    }
    const auto& warp = (*currentConstellation)[i];
    try {
      view->Configure(warp, clicked);
      // Subscribed only once Configure has succeeded; a view that threw is pooled in the catch
      // block instead.
      view->E_OnDisabled += [this, alive](const std::shared_ptr<WarpViewObject>& v) {
        if (auto a = alive.lock(); a && *a) RecycleWarpViewObject(v);
      };
      shown.push_back(view);
    } catch (const std::exception& e) {
      // One warp that cannot be shown does not take the others with it.
      engine::Log::Warning("warp " + (warp ? warp->Id + " (" + warp->Name + ")" : std::string("?")) +
                           " not shown: " + e.what());
      _warpPool.PoolElement(view);
    }
  }
  _activeWarps = std::move(shown);
}

void WarpManager::EnableActiveWarps() {
  for (auto& view : _activeWarps) view->UpdateState();
}

void WarpManager::UpdateWarpStates() { EnableActiveWarps(); }

void WarpManager::RemoveWarps() {
  // The list is emptied before the views are disabled, so code run from E_OnDisabled finds no
  // active warps.
  auto views = std::move(_activeWarps);
  _activeWarps.clear();
  for (auto& view : views)
    if (engine::IsAlive(view)) view->Disable();
}

void WarpManager::RecycleWarpViewObject(const std::shared_ptr<WarpViewObject>& view) { _warpPool.PoolElement(view); }

}  // namespace Varnok::Pano
