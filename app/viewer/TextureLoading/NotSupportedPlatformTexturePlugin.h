#pragma once
// The fallback without a native library: decodes on the main thread through the texture
// loader (releasing unused assets first). A tiled load gives TilesCols x TilesRows entries
// that all refer to the one whole-picture texture (SupportTilledTextures is false, so the
// cube-strip viewer cuts it by offsets); none when the file could not be decoded.
#include "viewer/TextureLoading/ITexturePlugin.h"

namespace Varnok::Pano {

class NotSupportedPlatformTexturePlugin final : public ITexturePlugin {
 public:
  bool SupportTilledTextures() override { return false; }
  void LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                   engine::render::FilterMode filterMode, int32_t anisoLevel, TextureCallback e_onTextureLoaded) override;
  void LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                    TexturesCallback onTextureLoaded) override;
  // Destroys the texture object.
  void RemoveTexFromGPU(const TextureRef& texture, const std::string& mime) override;
  void Initialize() override {}
  void Update() override {}
  float GetProgressPNG() override { return -1.0f; }
  float GetProgressJPG() override { return -1.0f; }
  bool GetIsPanoLoadedPNG() override { return false; }
  bool GetIsPanoLoadedJPG() override { return false; }
  bool GetPluginIsReadyJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyPNG() override { throw NotImplementedError(); }
};

}  // namespace Varnok::Pano
