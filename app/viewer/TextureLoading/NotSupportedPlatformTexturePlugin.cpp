/*
 * Serves texture requests by handing each one to the texture loader's file routine, started
 * through Coroutiner. A tiled request becomes a single decode of the whole file, whose result is
 * repeated across the tile array before the caller hears back. Removal acts on the engine texture
 * directly, with no queue in between.
 */
#include "viewer/TextureLoading/NotSupportedPlatformTexturePlugin.h"

#include "foundation/singletons/Coroutiner.h"
#include "viewer/TextureLoading/TextureLoader.h"

namespace Varnok::Pano {

void NotSupportedPlatformTexturePlugin::LoadTexture(const std::string& texturePath, const std::string&, bool useMipmaps,
                                                    engine::render::FilterMode filterMode, int32_t anisoLevel,
                                                    TextureCallback e_onTextureLoaded) {
  // The fixed true makes the routine release unused assets before it decodes; the MIME type plays
  // no part.
  Coroutiner::RunCoroutine(TextureLoader::LoadTextureFromFileCoroutine(texturePath, useMipmaps, true, filterMode,
                                                                       anisoLevel, std::move(e_onTextureLoaded)));
}

void NotSupportedPlatformTexturePlugin::LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                                                     TexturesCallback onTextureLoaded) {
  const size_t count = static_cast<size_t>(settings.TilesCols) * static_cast<size_t>(settings.TilesRows);
  Coroutiner::RunCoroutine(TextureLoader::LoadTextureFromFileCoroutine(
      texturePath, settings.MipMaps, settings.CleanupMemory, settings.FilterMode, settings.AnisoLevel,
      MakeCallback<TextureCallback>([count, onTextureLoaded](const Texture2DRef& texture) {
        TextureArray textures;
        // A 6 x 1 request gives six references to one texture, so destroying it through one entry
        // affects all six. After a failed decode the array stays null rather than empty.
        if (texture) textures = std::make_shared<std::vector<TextureRef>>(count, texture);
        if (onTextureLoaded) onTextureLoaded(textures);
      })));
}

void NotSupportedPlatformTexturePlugin::RemoveTexFromGPU(const TextureRef& texture, const std::string&) {
  if (texture) texture->Destroy();
}

}  // namespace Varnok::Pano
