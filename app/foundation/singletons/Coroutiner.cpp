/*
 * Runs routines on a lazily created host component, which instance() replaces once it is no longer
 * alive. Delayed calls and asset releases both go through RunCoroutine. A static flag prevents
 * overlapping releases, and a flag on the host records which one is running the release.
 */
#include "foundation/singletons/Coroutiner.h"

#include "engine/Assets.h"
#include "engine/Wait.h"

namespace Varnok {

std::shared_ptr<Coroutiner> Coroutiner::instance() {
  if (!engine::IsAlive(_instance)) {
    auto o = engine::Object::Create("Coroutiner");
    _instance = o->AddComponent<Coroutiner>();
  }
  return _instance;
}

engine::Coroutine Coroutiner::RunCoroutine(engine::Routine routine) { return instance()->StartCoroutine(std::move(routine)); }

void Coroutiner::HaltCoroutine(const engine::Coroutine& routine) {
  if (routine) routine->Stop();
}

void Coroutiner::InvokeDelayed(float delay, std::function<void()> action) {
  // Delay and action are parameters, not captures: parameters are copied into the coroutine frame,
  // while captures would die with the temporary lambda.
  RunCoroutine([](float d, std::function<void()> a) -> engine::Routine {
    co_await engine::WaitSeconds{d};
    if (a) a();
  }(delay, std::move(action)));
}

void Coroutiner::UnloadUnusedAssets() {
  if (_isUnloadingAssets) return;
  _isUnloadingAssets = true;
  auto host = instance();
  // Set before the routine starts, so OnDestroy can tell that this host carries the release.
  host->hostsAssetRelease_ = true;
  RunCoroutine([](std::weak_ptr<Coroutiner> weakHost) -> engine::Routine {
    auto op = engine::Resources::UnloadUnusedAssets();
    while (!op->isDone()) co_await engine::NextFrame{};
    _isUnloadingAssets = false;
    if (auto h = engine::Live(weakHost)) h->hostsAssetRelease_ = false;
  }(host));
}

void Coroutiner::OnDestroy() {
  // The release routine dies with its host; without this the flag would stay set for ever.
  if (hostsAssetRelease_) _isUnloadingAssets = false;
  hostsAssetRelease_ = false;
}

}  // namespace Varnok
