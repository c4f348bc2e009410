#pragma once
// The Android router: "image/png" (ignoring case) goes to the PNG plug-in, everything else
// (JPEG, GIF, no MIME type) to the JPEG plug-in.
#include <memory>

#include "viewer/TextureLoading/ITexturePlugin.h"

namespace Varnok::Pano {

class AndroidTexturePlugin final : public ITexturePlugin {
 public:
  AndroidTexturePlugin();

  bool SupportTilledTextures() override { return true; }
  void LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                   engine::render::FilterMode filterMode, int32_t anisoLevel, TextureCallback e_onTextureLoaded) override;
  void LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                    TexturesCallback onTextureLoaded) override;
  void RemoveTexFromGPU(const TextureRef& texture, const std::string& mime) override;
  // The JPEG plug-in's, then the PNG plug-in's.
  void Initialize() override;
  void Update() override;
  float GetProgressPNG() override { return _pluginPNG->GetProgressPNG(); }
  float GetProgressJPG() override { return _pluginJPEG->GetProgressJPG(); }
  bool GetIsPanoLoadedPNG() override { return _pluginPNG->GetIsPanoLoadedPNG(); }
  bool GetIsPanoLoadedJPG() override { return _pluginJPEG->GetIsPanoLoadedJPG(); }
  bool GetPluginIsReadyJPG() override { return _pluginJPEG->GetPluginIsReadyJPG(); }
  bool GetPluginIsReadyPNG() override { return _pluginPNG->GetPluginIsReadyPNG(); }

  std::shared_ptr<ITexturePlugin> _pluginJPEG;
  std::shared_ptr<ITexturePlugin> _pluginPNG;

 private:
  ITexturePlugin& Route(const std::string& mime) { return IsPngMime(mime) ? *_pluginPNG : *_pluginJPEG; }
};

}  // namespace Varnok::Pano
