/*
 * Shows the transparent spots of one constellation at a time, each through a pooled view. Setup
 * first drops the previous constellation's views and subscription, then takes views for the new
 * spots and pairs the two by index. Clicks go out through E_OnTransparentSpotClicked. The
 * callbacks given to views and constellation hold a weak reference to the alive_ flag, so they do
 * nothing once the manager is gone.
 */
#include "viewer/SceneObject/TransparentSpotManager.h"

#include <exception>

#include "engine/Log.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

TransparentSpotManager::TransparentSpotManager(std::shared_ptr<engine::Component> raycaster)
    : _spotPool(3, templatePath), transparentSpotRaycaster(std::move(raycaster)) {}

TransparentSpotManager::~TransparentSpotManager() {
  *alive_ = false;
  if (currentConstellation) currentConstellation->E_OnUpdated.Remove(updateKey_);
}

namespace {
// Covers the same three lists that ConfigureActiveSpots joins; a list missing here would leave its
// spots without views.
size_t SpotCount(const PanoConstellation& c) {
  return c.TransparentSpots().size() + c.TransparentPublicSpots().size() + c.DepthmapTransparentSpots().size();
}
}  // namespace

void TransparentSpotManager::SetupTransparentSpotsByConstellation(const std::shared_ptr<PanoConstellation>& constellation) {
  try {
    SetCurrentConstellation(constellation);
    if (constellation && SpotCount(*constellation) > 0) {
      auto views = _spotPool.GetElements(static_cast<int>(SpotCount(*constellation)));
      _activeSpots.insert(_activeSpots.end(), views.begin(), views.end());
      ConfigureActiveSpots();
    } else if (transparentSpotRaycaster) {
      transparentSpotRaycaster->SetEnabled(false);
    }
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("transparent spots not set up: ") + e.what());
  }
}

void TransparentSpotManager::SetCurrentConstellation(const std::shared_ptr<PanoConstellation>& constellation) {
  // The old subscription must go before updateKey_ is overwritten below, as only one key is kept.
  // Passing the current constellation again therefore rebuilds its views without subscribing
  // twice.
  if (currentConstellation) {
    RemoveTransparentSpots();
    currentConstellation->E_OnUpdated.Remove(updateKey_);
  }
  currentConstellation = constellation;
  if (constellation) {
    std::weak_ptr<bool> alive = alive_;
    updateKey_ = constellation->E_OnUpdated.Add([this, alive] {
      if (auto a = alive.lock(); a && *a) UpdateSpotStates();
    });
  }
}

void TransparentSpotManager::ConfigureActiveSpots() {
  if (!currentConstellation) return;
  // The joined order decides which view gets which spot: with 2 own, 1 depthmap and 1 public spot,
  // views 0 and 1 are own, 2 depthmap, 3 public.
  std::vector<std::shared_ptr<::TransparentSpot>> spots(currentConstellation->TransparentSpots().begin(),
                                                        currentConstellation->TransparentSpots().end());
  spots.insert(spots.end(), currentConstellation->DepthmapTransparentSpots().begin(),
               currentConstellation->DepthmapTransparentSpots().end());
  spots.insert(spots.end(), currentConstellation->TransparentPublicSpots().begin(),
               currentConstellation->TransparentPublicSpots().end());
  std::weak_ptr<bool> alive = alive_;
  auto clicked = [this, alive](const std::shared_ptr<::TransparentSpot>& spot) {
    if (auto a = alive.lock(); a && *a) E_OnTransparentSpotClicked(spot);
  };
  std::vector<std::shared_ptr<TransparentSpotView>> shown;
  for (size_t i = 0; i < _activeSpots.size(); ++i) {
    auto& view = _activeSpots[i];
    // A surplus view, or one paired with a null spot, goes straight back to the pool.
    if (i >= spots.size() || !spots[i]) {
      _spotPool.PoolElement(view);
      continue;
    }
    try {
      view->Debug = DebugMode;
      view->Configure(spots[i], clicked);
      // Hooked only after Configure succeeds; a view that throws there is pooled directly in the
      // catch instead.
      view->E_OnDisabled += [this, alive](const std::shared_ptr<TransparentSpotView>& v) {
        if (auto a = alive.lock(); a && *a) RecycleSpotViewObject(v);
      };
      shown.push_back(view);
    } catch (const std::exception& e) {
      // One spot that cannot be shown does not take the others with it.
      engine::Log::Warning("transparent spot " + spots[i]->Id + " not shown: " + e.what());
      if (view->collider) engine::Destroy(view->collider);
      _spotPool.PoolElement(view);
    }
  }
  _activeSpots = std::move(shown);
  if (transparentSpotRaycaster) transparentSpotRaycaster->SetEnabled(!_activeSpots.empty());
}

void TransparentSpotManager::EnableActiveSpots() {
  for (auto& view : _activeSpots) view->UpdateState();
}

void TransparentSpotManager::RemoveTransparentSpots() {
  // The list is emptied first because Disable can raise E_OnDisabled before it returns, when a
  // view has no animator.
  auto views = std::move(_activeSpots);
  _activeSpots.clear();
  for (auto& view : views)
    if (engine::IsAlive(view)) view->Disable();
}

void TransparentSpotManager::EnableDebug(bool enable) {
  // Kept for views configured later, which read it in ConfigureActiveSpots.
  DebugMode = enable;
  for (auto& view : _activeSpots) view->EnableDebugMode(enable);
}

}  // namespace Varnok::Pano
