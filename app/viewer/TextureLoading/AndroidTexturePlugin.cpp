/*
 * Chooses a plug-in for each load or removal from its MIME string and forwards the arguments as
 * they came, while start-up and the per-frame update reach both plug-ins. The choice is made
 * afresh on every call and nothing records which plug-in made a texture, so a removal must pass
 * the same MIME type as the load did.
 */
#include "viewer/TextureLoading/AndroidTexturePlugin.h"

#include <cctype>

#include "viewer/TextureLoading/AndroidTexturePluginJPEG.h"
#include "viewer/TextureLoading/AndroidTexturePluginPNG.h"

namespace Varnok::Pano {

bool IsPngMime(const std::string& mime) {
  static const std::string png = "image/png";
  // Equal lengths let the loop index both strings with one range; an empty MIME type ends here as
  // false.
  if (mime.size() != png.size()) return false;
  // tolower is undefined for negative values, hence the cast to unsigned char.
  for (size_t i = 0; i < png.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(mime[i])) != png[i]) return false;
  return true;
}

AndroidTexturePlugin::AndroidTexturePlugin()
    : _pluginJPEG(std::make_shared<AndroidTexturePluginJPEG>()), _pluginPNG(std::make_shared<AndroidTexturePluginPNG>()) {}

void AndroidTexturePlugin::LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                                       engine::render::FilterMode filterMode, int32_t anisoLevel,
                                       TextureCallback e_onTextureLoaded) {
  Route(mime).LoadTexture(texturePath, mime, useMipmaps, filterMode, anisoLevel, std::move(e_onTextureLoaded));
}

void AndroidTexturePlugin::LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                                        TexturesCallback onTextureLoaded) {
  Route(settings.Mime).LoadTextures(texturePath, settings, std::move(onTextureLoaded));
}

void AndroidTexturePlugin::RemoveTexFromGPU(const TextureRef& texture, const std::string& mime) {
  Route(mime).RemoveTexFromGPU(texture, mime);
}

void AndroidTexturePlugin::Initialize() {
  _pluginJPEG->Initialize();
  _pluginPNG->Initialize();
}

void AndroidTexturePlugin::Update() {
  _pluginJPEG->Update();
  _pluginPNG->Update();
}

}  // namespace Varnok::Pano
