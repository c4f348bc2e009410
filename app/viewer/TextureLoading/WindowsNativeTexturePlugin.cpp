#include "viewer/TextureLoading/WindowsNativeTexturePlugin.h"

#include "engine/Wait.h"
#include "engine/render/SystemInfo.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/TextureLoading/TextureLoader.h"

namespace Varnok::Pano {

const DesktopTextureLibrary& WindowsNativeTexturePlugin::Library() {
  if (!_library) _library = DesktopTextureLibrary::Open(_traits.library, _traits.pngTileSizeEntryPoints);
  return *_library;
}

void WindowsNativeTexturePlugin::LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                                             engine::render::FilterMode filterMode, int32_t anisoLevel,
                                             TextureCallback e_onTextureLoaded) {
  TextureLoadSettings settings(true, useMipmaps, false, anisoLevel, 1, 1, filterMode, mime);
  LoadTextures(texturePath, settings, FirstTextureOf(e_onTextureLoaded));
}

void WindowsNativeTexturePlugin::LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                                              TexturesCallback onTextureLoaded) {
  _loadQueue.push_back(std::make_shared<LoadTextureTask>(texturePath, settings, std::move(onTextureLoaded)));
  MoveLoadQueue();
}

void WindowsNativeTexturePlugin::RemoveTexFromGPU(const TextureRef& texture, const std::string&) {
  if (texture) _unloadQueue.push_back(texture->NativeHandle());
}

void WindowsNativeTexturePlugin::Initialize() {
  if (_traits.sendInitEvent) Coroutiner::RunCoroutine(CallPluginRenderEvent(42));
}

void WindowsNativeTexturePlugin::Update() {
  if (_unloadQueue.empty() || Library().CheckClear() == 0) return;
  const intptr_t pointer = _unloadQueue.front();
  _unloadQueue.pop_front();
  auto known = shaderResourceViewPtrByTexPtr.find(pointer);
  if (known == shaderResourceViewPtrByTexPtr.end()) return;
  Library().SetTextureToRemove(known->second);
  shaderResourceViewPtrByTexPtr.erase(known);
  Coroutiner::RunCoroutine(CallPluginRenderEvent(2));
}

engine::Routine WindowsNativeTexturePlugin::CallPluginRenderEvent(int eventID) {
  auto keep = shared_from_this();
  co_await engine::EndOfFrame{};
  IssuePluginEvent(Library().GetRenderEventFunc(), eventID);
  if (_traits.frameAfterEvent) co_await engine::NextFrame{};
}

void WindowsNativeTexturePlugin::MoveLoadQueue() {
  if (!_rdyToLoadNewTexture || _loadQueue.empty()) return;
  auto task = _loadQueue.front();
  _loadQueue.pop_front();
  const auto& s = task->Settings;
  Library().PrepareTexture(task->Filepath.c_str(), s.MipMaps ? 1 : 0, static_cast<int32_t>(s.FilterMode), s.TilesCols,
                           s.TilesRows);
  _rdyToLoadNewTexture = false;
  _currenLoadTextureTask = task;
  Coroutiner::RunCoroutine(RunLoadChain());
}

engine::Routine WindowsNativeTexturePlugin::RunLoadChain() {
  auto keep = shared_from_this();
  const DesktopTextureLibrary& lib = Library();
  auto task = _currenLoadTextureTask;
  co_await engine::WaitUntil{[&lib] { return lib.CheckPNG() != 0; }};
  co_await CallPluginRenderEvent(1);
  co_await engine::WaitUntil{[&lib] { return lib.CheckGPU() != 0; }};

  const auto& s = task->Settings;
  const int width = lib.TileWidth();
  const int height = lib.TileHeight();
  const size_t count = static_cast<size_t>(s.TilesCols) * static_cast<size_t>(s.TilesRows);
  auto texs = std::make_shared<std::vector<TextureRef>>(count);
  const int maxSize = engine::render::MaxTextureSize();
  if (width > maxSize || height > maxSize) {
    for (auto& entry : *texs) entry = TextureLoader::ErrorTexture();
  } else {
    for (size_t i = 0; i < count; ++i) {
      const intptr_t handle = lib.GetTextureHandle(static_cast<int32_t>(i));
      auto tile = engine::render::Texture2D::CreateExternalTexture(width, height, engine::render::TextureFormat::RGB24,
                                                                   s.MipMaps, false, static_cast<int32_t>(handle));
      if (_traits.repointHandle) tile->UpdateExternalTexture(static_cast<int32_t>(handle));
      tile->SetAnisoLevel(s.AnisoLevel);
      tile->SetWrapMode(_traits.wrap);
      shaderResourceViewPtrByTexPtr[tile->NativeHandle()] = handle;
      (*texs)[i] = tile;
    }
  }
  co_await engine::NextFrame{};
  if (task->OnTexturesLoaded) task->OnTexturesLoaded(texs);
  _currenLoadTextureTask = nullptr;
  _rdyToLoadNewTexture = true;
  MoveLoadQueue();
}

}  // namespace Varnok::Pano
