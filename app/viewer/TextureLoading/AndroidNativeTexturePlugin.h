#pragma once
// The driver of one Android native texture library (the JPEG and PNG plug-ins differ only
// in the library's name and in which queries they answer).
//
// Loads are queued and served one at a time, in arrival order: the file is handed to the
// library on the main thread, render event 1 follows after the end of the frame, the
// library is polled once per frame, and the GPU textures it made are wrapped (not copied),
// one per tile. Removals are queued too, one handed over per frame once the library has
// finished the previous one (render event 2).
//
// A task ends without textures when the library reports progress 1 and ready without the
// picture (at most 1.1 s later), or when it has not got there LOAD_TIMEOUT_SECONDS after
// the polling began: the queue behind it then moves on. Tiles larger than the device's
// largest texture size, or a memory error seen when the tiles are collected, give one
// error texture per tile. A task handed over while the library is not ready stays queued
// until the next request or the end of a running task.
//
// Main thread only; routines run on the shared routine host (Coroutiner). Objects must be
// held by shared_ptr (a running load keeps its plug-in alive).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "viewer/TextureLoading/NativeTexturePlugin.h"

namespace Varnok::Pano {

class AndroidNativeTexturePlugin : public NativeTexturePlugin {
 public:
  // Frame time after which a load the library never finishes is given up.
  static constexpr float LOAD_TIMEOUT_SECONDS = 30.0f;

  // Passed to the library at initialisation.
  bool PluginDebugMode = true;

  // setDebugMode, then the initialisation render event.
  void Initialize() override;
  void Update() override;

 protected:
  explicit AndroidNativeTexturePlugin(std::string libraryName) : _libraryName(std::move(libraryName)) {}
  // The library's entry points, looked up on first use.
  const AndroidTextureLibrary& Library();

 private:
  engine::render::PluginEventFn RenderEventFunc() override { return Library().GetRenderEventFunc(); }
  void MoveLoadQueue() override;
  engine::Routine RunLoadChain();
  void TryMoveUnloadingQueue();
  bool HandOver(const LoadTextureTask& task);

  const std::string _libraryName;
  std::shared_ptr<const AndroidTextureLibrary> _library;
  bool _ombraReadyLock = true;       // no task is being served
  bool _isRetry = false;
};

}  // namespace Varnok::Pano
