#include "viewer/TextureLoading/AndroidNativeTexturePlugin.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "engine/render/SystemInfo.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/TextureLoading/TextureLoader.h"

namespace Varnok::Pano {

const AndroidTextureLibrary& AndroidNativeTexturePlugin::Library() {
  if (!_library) _library = AndroidTextureLibrary::Open(_libraryName);
  return *_library;
}

void AndroidNativeTexturePlugin::LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                                             engine::render::FilterMode filterMode, int32_t anisoLevel,
                                             TextureCallback e_onTextureLoaded) {
  TextureLoadSettings settings(true, useMipmaps, false, anisoLevel, 1, 1, filterMode, mime);
  LoadTextures(texturePath, settings, FirstTextureOf(e_onTextureLoaded));
}

void AndroidNativeTexturePlugin::LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                                              TexturesCallback onTexturesLoaded) {
  _loadQueue.push_back(std::make_shared<LoadTextureTask>(texturePath, settings, std::move(onTexturesLoaded)));
  MoveLoadQueue();
}

void AndroidNativeTexturePlugin::RemoveTexFromGPU(const TextureRef& texture, const std::string&) {
  if (texture) _unloadQueue.push_back(texture->NativeHandle());
}

void AndroidNativeTexturePlugin::Initialize() {
  Library().setDebugMode(PluginDebugMode ? 1 : 0);
  Coroutiner::RunCoroutine(CallPluginRenderEvent(42));
}

void AndroidNativeTexturePlugin::Update() { TryMoveUnloadingQueue(); }

engine::Routine AndroidNativeTexturePlugin::CallPluginRenderEvent(int eventID) {
  auto keep = shared_from_this();
  co_await engine::EndOfFrame{};
  IssuePluginEvent(Library().GetRenderEventFunc(), eventID);
  co_await engine::NextFrame{};
}

bool AndroidNativeTexturePlugin::HandOver(const LoadTextureTask& task) {
  const auto& s = task.Settings;
  return Library().setTextureToLoad(task.Filepath.c_str(), s.MipMaps ? 1 : 0, static_cast<int32_t>(s.FilterMode),
                                    s.TilesCols, s.TilesRows) != 0;
}

void AndroidNativeTexturePlugin::MoveLoadQueue() {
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
  Coroutiner::RunCoroutine(RunLoadChain());
}

engine::Routine AndroidNativeTexturePlugin::RunLoadChain() {
  auto keep = shared_from_this();
  const AndroidTextureLibrary& lib = Library();
  auto task = _currenLoadTextureTask;
  bool complete = false;
  double completeTime = 0;
  bool timedOut = false;

  co_await CallPluginRenderEvent(1);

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
      Coroutiner::RunCoroutine(RunLoadChain());
      co_return;
    }
    _isRetry = false;
    complete = true;
  }

  _isRetry = false;
  TextureArray texs;
  if (!complete && !timedOut) {
    const auto& s = task->Settings;
    const int width = lib.getPreparedBitmapTileWidth();
    const int height = lib.getPreparedBitmapTileHeight();
    const size_t count = static_cast<size_t>(s.TilesCols) * static_cast<size_t>(s.TilesRows);
    texs = std::make_shared<std::vector<TextureRef>>(count);
    const int maxSize = engine::render::MaxTextureSize();
    if (width > maxSize || height > maxSize || lib.getMemoryErrorFlagSet() != 0) {
      for (auto& entry : *texs) entry = TextureLoader::ErrorTexture();
    } else {
      for (size_t i = 0; i < count; ++i) {
        const int32_t name = lib.getTextureHandle(static_cast<int32_t>(i));
        auto tile = engine::render::Texture2D::CreateExternalTexture(width, height, engine::render::TextureFormat::RGB24,
                                                                     s.MipMaps, false, name);
        tile->SetAnisoLevel(s.AnisoLevel);
        tile->SetWrapMode(engine::render::TextureWrapMode::Clamp);
        (*texs)[i] = tile;
      }
    }
  }
  lib.cleanPreparedBitmap();
  co_await engine::NextFrame{};

  if (task->OnTexturesLoaded) task->OnTexturesLoaded(texs);
  _currenLoadTextureTask = nullptr;
  _ombraReadyLock = true;
  MoveLoadQueue();
}

void AndroidNativeTexturePlugin::TryMoveUnloadingQueue() {
  if (_unloadQueue.empty() || Library().WasTextureRemoved() == 0) return;
  const int32_t name = _unloadQueue.front();
  _unloadQueue.pop_front();
  Library().setTextureToRemove(name);
  Coroutiner::RunCoroutine(CallPluginRenderEvent(2));
}

}  // namespace Varnok::Pano
