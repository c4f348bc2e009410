#include "viewer/TextureLoading/AndroidNativeTexturePlugin.h"

#include "engine/Timeline.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wait.h"

namespace Varnok::Pano {

const AndroidTextureLibrary& AndroidNativeTexturePlugin::Library() {
  if (!_library) _library = AndroidTextureLibrary::Open(_libraryName);
  return *_library;
}

void AndroidNativeTexturePlugin::Initialize() {
  // The library's own lines (each picture's tiles and time) are details: written from the
  // debug level only. Its failures are written always.
  Library().setDebugMode(PluginDebugMode && engine::Log::Writes(engine::LogLevel::Debug) ? 1 : 0);
  RunOnHost(CallPluginRenderEvent(texplugin::kInitialize));
}

void AndroidNativeTexturePlugin::Update() { TryMoveUnloadingQueue(); }

bool AndroidNativeTexturePlugin::HandOver(const LoadTextureTask& task) {
  const auto& s = task.Settings;
  return Library().setTextureToLoad(task.Filepath.c_str(), s.MipMaps ? 1 : 0, static_cast<int32_t>(s.FilterMode),
                                    s.TilesCols, s.TilesRows) != 0;
}

void AndroidNativeTexturePlugin::MoveLoadQueue() {
  if (!_loadQueue.empty()) engine::Timeline::Mark("texture queue " + std::to_string(_loadQueue.size()) + (_ombraReadyLock ? " ready" : " busy") + (Library().isReady() ? "" : " library-busy"));
  if (_loadQueue.empty() || !_ombraReadyLock || Library().isReady() == 0) return;
  auto task = _loadQueue.front();
  _loadQueue.pop_front();
  if (!HandOver(*task)) {
    // Refused: it waits at the end of the queue for the next request or the end of a task.
    _loadQueue.push_back(task);
    return;
  }
  _currenLoadTextureTask = task;
  _ombraReadyLock = false;
  engine::Timeline::Mark("texture handed over");
  RunOnHost(RunLoadChain());
}

engine::Routine AndroidNativeTexturePlugin::RunLoadChain() {
  auto keep = shared_from_this();
  const AndroidTextureLibrary& lib = Library();
  auto task = _currenLoadTextureTask;
  bool complete = false;
  double completeTime = 0;
  bool timedOut = false;

  co_await CallPluginRenderEvent(texplugin::kCommitTexture);
  engine::Timeline::Mark("texture commit sent");

  const double pollStart = engine::Time::time();
  for (;;) {
    if (lib.isTextureLoaded() != 0 && lib.getMemoryErrorFlagSet() == 0) break;
    const double now = engine::Time::time();
    if (lib.getProgress() == 1.0f && lib.isReady() != 0) {
      if (!complete) {
        complete = true;
        completeTime = now;
      } else if (now - completeTime > 1.1) {
        break;
      }
    }
    if (now - pollStart > LOAD_TIMEOUT_SECONDS) {
      timedOut = true;
      engine::Log::Warning("Texture load of " + task->Filepath + " given up: the library \"" + _libraryName +
                           "\" did not finish it");
      break;
    }
    co_await engine::NextFrame{};
  }

  if (!complete && !timedOut && lib.getMemoryErrorFlagSet() != 0) {
    // The memory error came up after the picture showed as loaded: try once more.
    const bool accepted = HandOver(*task);
    if (accepted && !_isRetry) {
      _isRetry = true;
      RunOnHost(RunLoadChain());
      co_return;
    }
    _isRetry = false;
    complete = true;
  }

  _isRetry = false;
  TextureArray texs;
  if (!complete && !timedOut) {
    texs = WrapTiles(task->Settings, lib.getPreparedBitmapTileWidth(), lib.getPreparedBitmapTileHeight(),
                     lib.getMemoryErrorFlagSet() != 0, [&lib](int32_t i) { return lib.getTextureHandle(i); },
                     engine::render::TextureWrapMode::Clamp);
  }
  lib.cleanPreparedBitmap();
  engine::Timeline::Mark("texture loaded");
  // Tiles wrapped but not yet handed over are known to no one else: when the routine is
  // stopped in this frame (its scene or the app ends), they leave the GPU with it.
  struct DestroyUnlessHandedOver {
    TextureArray tiles;
    ~DestroyUnlessHandedOver() {
      if (tiles)
        for (auto& tile : *tiles)
          if (tile) tile->Destroy();
    }
  } pending{texs};
  co_await engine::NextFrame{};
  pending.tiles = nullptr;

  if (task->OnTexturesLoaded) task->OnTexturesLoaded(texs);
  _currenLoadTextureTask = nullptr;
  _ombraReadyLock = true;
  MoveLoadQueue();
}

void AndroidNativeTexturePlugin::TryMoveUnloadingQueue() {
  if (_unloadQueue.empty() || Library().WasTextureRemoved() == 0) return;
  const auto name = static_cast<int32_t>(_unloadQueue.front());
  _unloadQueue.pop_front();
  Library().setTextureToRemove(name);
  RunOnHost(CallPluginRenderEvent(texplugin::kRemoveTexture));
}

}  // namespace Varnok::Pano
