/*
 * Drives the native library through two queues. MoveLoadQueue starts a load, and RunLoadChain
 * carries it across frames and then calls MoveLoadQueue again for the next one. Update serves the
 * removal queue, using the handle map that the load chain fills.
 */
#include "viewer/TextureLoading/WindowsNativeTexturePlugin.h"

#include "engine/Wait.h"

namespace Varnok::Pano {

const DesktopTextureLibrary& WindowsNativeTexturePlugin::Library() {
  if (!_library) _library = DesktopTextureLibrary::Open(_traits.library, _traits.pngTileSizeEntryPoints);
  return *_library;
}

void WindowsNativeTexturePlugin::Initialize() {
  if (_traits.sendInitEvent) RunOnHost(CallPluginRenderEvent(texplugin::kInitialize));
}

void WindowsNativeTexturePlugin::Update() {
  // The queue is tested first, so an idle plug-in does not open the library just to poll it.
  if (_unloadQueue.empty() || Library().CheckClear() == 0) return;
  const intptr_t pointer = _unloadQueue.front();
  _unloadQueue.pop_front();
  auto known = shaderResourceViewPtrByTexPtr.find(pointer);
  if (known == shaderResourceViewPtrByTexPtr.end()) return;
  // The library is told which texture to remove before the event that removes it is sent.
  Library().SetTextureToRemove(known->second);
  shaderResourceViewPtrByTexPtr.erase(known);
  RunOnHost(CallPluginRenderEvent(texplugin::kRemoveTexture));
}

void WindowsNativeTexturePlugin::MoveLoadQueue() {
  if (!_rdyToLoadNewTexture || _loadQueue.empty()) return;
  auto task = _loadQueue.front();
  _loadQueue.pop_front();
  const auto& s = task->Settings;
  Library().PrepareTexture(task->Filepath.c_str(), s.MipMaps ? 1 : 0, static_cast<int32_t>(s.FilterMode), s.TilesCols,
                           s.TilesRows);
  // Set before the chain starts, so a further call returns early and cannot overwrite the current
  // task.
  _rdyToLoadNewTexture = false;
  _currenLoadTextureTask = task;
  RunOnHost(RunLoadChain());
}

engine::Routine WindowsNativeTexturePlugin::RunLoadChain() {
  // Keeps the plug-in alive while the routine is suspended, as it goes on using members and the
  // library reference.
  auto keep = shared_from_this();
  const DesktopTextureLibrary& lib = Library();
  auto task = _currenLoadTextureTask;
  co_await engine::WaitUntil{[&lib] { return lib.CheckPNG() != 0; }};
  co_await CallPluginRenderEvent(texplugin::kCommitTexture);
  co_await engine::WaitUntil{[&lib] { return lib.CheckGPU() != 0; }};

  auto texs = WrapTiles(task->Settings, lib.TileWidth(), lib.TileHeight(), false,
                        [&lib](int32_t i) { return lib.GetTextureHandle(i); }, _traits.wrap,
                        [this](engine::render::Texture2D& tile, intptr_t handle) {
                          if (_traits.repointHandle) tile.UpdateExternalTexture(static_cast<int32_t>(handle));
                          // The key is read after any repointing, so it matches the native pointer
                          // the tile ends up with.
                          shaderResourceViewPtrByTexPtr[tile.NativeHandle()] = handle;
                        });
  co_await engine::NextFrame{};
  if (task->OnTexturesLoaded) task->OnTexturesLoaded(texs);
  _currenLoadTextureTask = nullptr;
  // Must come before MoveLoadQueue, which returns at once while this is false. A load queued from
  // the callback above is therefore picked up here.
  _rdyToLoadNewTexture = true;
  MoveLoadQueue();
}

}  // namespace Varnok::Pano
