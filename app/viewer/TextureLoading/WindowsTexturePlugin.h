/*
 * Forwards loads and removals to one of two plug-ins, and start-up and frame updates to both. The
 * plug-ins share no queue through the router, so a JPG load and a PNG load can be under way
 * together. A removal has to name the MIME type the texture was loaded with, because each desktop
 * plug-in knows only the tiles it made itself.
 */
#pragma once
// The desktop router: loads and removals by MIME type as on Android ("image/png", ignoring
// case, to the PNG plug-in). Its queries answer -1 or throw NotImplementedError themselves.
#include <memory>

#include "viewer/TextureLoading/ITexturePlugin.h"

namespace Varnok::Pano {

class WindowsTexturePlugin final : public ITexturePlugin {
 public:
  WindowsTexturePlugin();

  bool SupportTilledTextures() override { return true; }
  void LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                   engine::render::FilterMode filterMode, int32_t anisoLevel, TextureCallback e_onTextureLoaded) override {
    Route(mime).LoadTexture(texturePath, mime, useMipmaps, filterMode, anisoLevel, std::move(e_onTextureLoaded));
  }
  void LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                    TexturesCallback onTextureLoaded) override {
    // The MIME type comes from the settings here, not from a separate argument as in LoadTexture.
    Route(settings.Mime).LoadTextures(texturePath, settings, std::move(onTextureLoaded));
  }
  void RemoveTexFromGPU(const TextureRef& texture, const std::string& mime) override {
    Route(mime).RemoveTexFromGPU(texture, mime);
  }
  void Initialize() override {
    _pluginJPG->Initialize();
    _pluginPNG->Initialize();
  }
  // Both are updated each time, so removals waiting in one do not hold up the other.
  void Update() override {
    _pluginJPG->Update();
    _pluginPNG->Update();
  }
  float GetProgressPNG() override { return -1.0f; }
  float GetProgressJPG() override { return -1.0f; }
  bool GetIsPanoLoadedPNG() override { throw NotImplementedError(); }
  bool GetIsPanoLoadedJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyPNG() override { throw NotImplementedError(); }

  std::shared_ptr<ITexturePlugin> _pluginJPG;
  std::shared_ptr<ITexturePlugin> _pluginPNG;

 private:
  // Any type other than PNG, an empty one included, goes to the JPG plug-in.
  ITexturePlugin& Route(const std::string& mime) { return IsPngMime(mime) ? *_pluginPNG : *_pluginJPG; }
};

}  // namespace Varnok::Pano
