/*
 * Queues loads and removals for the native libraries and holds the steps their coroutines share:
 * issuing a render event and wrapping finished tiles as engine textures. A single-texture load
 * becomes a tiled load of one column and one row, so both kinds go through the same queue.
 */
#include "viewer/TextureLoading/NativeTexturePlugin.h"

#include "engine/Wait.h"
#include "engine/render/SystemInfo.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/TextureLoading/TextureLoader.h"

namespace Varnok::Pano {

void NativeTexturePlugin::LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                                      engine::render::FilterMode filterMode, int32_t anisoLevel,
                                      TextureCallback e_onTextureLoaded) {
  TextureLoadSettings settings(true, useMipmaps, false, anisoLevel, 1, 1, filterMode, mime);
  LoadTextures(texturePath, settings, FirstTextureOf(e_onTextureLoaded));
}

void NativeTexturePlugin::LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                                       TexturesCallback onTexturesLoaded) {
  // The task is queued before MoveLoadQueue runs, so that call can already see it.
  _loadQueue.push_back(std::make_shared<LoadTextureTask>(texturePath, settings, std::move(onTexturesLoaded)));
  MoveLoadQueue();
}

void NativeTexturePlugin::RemoveTexFromGPU(const TextureRef& texture, const std::string&) {
  // The native handle is queued, not the texture, so the entry stays usable after the caller
  // destroys its object. A null texture is ignored.
  if (texture) _unloadQueue.push_back(texture->NativeHandle());
}

engine::Routine NativeTexturePlugin::CallPluginRenderEvent(int eventID) {
  // Holds the plug-in alive while the coroutine is suspended.
  auto keep = shared_from_this();
  co_await engine::EndOfFrame{};
  IssuePluginEvent(RenderEventFunc(), eventID);
  if (FrameAfterEvent()) co_await engine::NextFrame{};
}

void NativeTexturePlugin::RunOnHost(engine::Routine routine) { Coroutiner::RunCoroutine(std::move(routine)); }

TextureArray NativeTexturePlugin::WrapTiles(const TextureLoadSettings& s, int width, int height, bool failed,
                                            const std::function<intptr_t(int32_t)>& nameOf,
                                            engine::render::TextureWrapMode wrap,
                                            const std::function<void(engine::render::Texture2D&, intptr_t)>& made) {
  // Widened before multiplying, so the product is computed in size_t; 6 columns and 2 rows give 12
  // tiles.
  const size_t count = static_cast<size_t>(s.TilesCols) * static_cast<size_t>(s.TilesRows);
  auto texs = std::make_shared<std::vector<TextureRef>>(count);
  const int maxSize = engine::render::MaxTextureSize();
  // The limit applies to one tile, not the whole picture. On failure every slot gets the error
  // texture, so the array keeps its expected length, and nameOf is not called.
  if (width > maxSize || height > maxSize || failed) {
    for (auto& entry : *texs) entry = TextureLoader::ErrorTexture();
    return texs;
  }
  for (size_t i = 0; i < count; ++i) {
    const intptr_t name = nameOf(static_cast<int32_t>(i));
    auto tile = engine::render::Texture2D::CreateExternalTexture(width, height, engine::render::TextureFormat::RGB24,
                                                                 s.MipMaps, false, static_cast<int32_t>(name));
    // The hook receives the handle at full width, while the call above takes it as 32 bits. It
    // runs before the anisotropy and wrap mode are set, so those two settings have the last word.
    if (made) made(*tile, name);
    tile->SetAnisoLevel(s.AnisoLevel);
    tile->SetWrapMode(wrap);
    (*texs)[i] = tile;
  }
  return texs;
}

}  // namespace Varnok::Pano
