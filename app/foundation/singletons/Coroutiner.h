#pragma once
// Host of routines that belong to no scene component of their own. The host object is
// created on first use and again after a scene load destroyed it (with its routines).
#include <functional>
#include <memory>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Varnok {

class Coroutiner : public engine::Component {
 public:
  static engine::Coroutine RunCoroutine(engine::Routine routine);
  // An empty handle is ignored.
  static void HaltCoroutine(const engine::Coroutine& routine);
  // After `delay` seconds of scaled time, calls `action` when set. Not cancellable.
  static void InvokeDelayed(float delay, std::function<void()> action);
  // Starts a release of unused assets unless one started here is still running.
  static void UnloadUnusedAssets();
  static bool isUnloadingAssets() { return _isUnloadingAssets; }

  void OnDestroy() override;
  // Forgets the host (its object goes with the engine's reset) and the asset release.
  static void Reset() {
    _instance.reset();
    _isUnloadingAssets = false;
  }

 private:
  static std::shared_ptr<Coroutiner> instance();
  static inline std::shared_ptr<Coroutiner> _instance;
  static inline bool _isUnloadingAssets = false;
  bool hostsAssetRelease_ = false;
};

}  // namespace Varnok
