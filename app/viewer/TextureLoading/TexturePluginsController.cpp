/*
 * Forwards loads, removals and status queries to one plug-in object held in a static slot. Start
 * and Update drive that object and tolerate an empty slot, as does SupportTilledTextures; the
 * other forwarding calls dereference it and need a plug-in in place. The slot belongs to the
 * class, so it does not depend on the component's lifetime.
 */
#include "viewer/TextureLoading/TexturePluginsController.h"

#include "viewer/TextureLoading/AndroidTexturePlugin.h"

namespace Varnok::Pano {

std::shared_ptr<ITexturePlugin>& TexturePluginsController::Plugin() {
  // Built on the first call only. Returning a reference to the slot lets Reset and other callers
  // replace the plug-in by assignment.
  static std::shared_ptr<ITexturePlugin> plugin = std::make_shared<AndroidTexturePlugin>();
  return plugin;
}

// The new plug-in is not initialized here; Initialize is called from Start. The old one lives on
// while something else still holds it.
void TexturePluginsController::Reset() { Plugin() = std::make_shared<AndroidTexturePlugin>(); }

void TexturePluginsController::Start() {
  if (Plugin()) Plugin()->Initialize();
}

void TexturePluginsController::Update() {
  if (Plugin()) Plugin()->Update();
}

bool TexturePluginsController::SupportTilledTextures() { return Plugin() ? Plugin()->SupportTilledTextures() : false; }

void TexturePluginsController::LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                                           engine::render::FilterMode filterMode, int32_t anisoLevel,
                                           TextureCallback e_onTextureLoaded) {
  Plugin()->LoadTexture(texturePath, mime, useMipmaps, filterMode, anisoLevel, std::move(e_onTextureLoaded));
}

void TexturePluginsController::LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                                            TexturesCallback onTextureLoaded) {
  Plugin()->LoadTextures(texturePath, settings, std::move(onTextureLoaded));
}

void TexturePluginsController::RemoveTexture(const TextureRef& texture, const std::string& mime) {
  if (!texture) return;
  // The plug-in goes first, while the texture object is still intact and its native name can be
  // queued.
  Plugin()->RemoveTexFromGPU(texture, mime);
  texture->Destroy();
}

float TexturePluginsController::GetProgressPNG() { return Plugin()->GetProgressPNG(); }
float TexturePluginsController::GetProgressJPG() { return Plugin()->GetProgressJPG(); }
bool TexturePluginsController::GetIsTextureLoadedPNG() { return Plugin()->GetIsPanoLoadedPNG(); }
bool TexturePluginsController::GetIsTextureLoadedJPG() { return Plugin()->GetIsPanoLoadedJPG(); }
bool TexturePluginsController::GetIsPluginReadyPNG() { return Plugin()->GetPluginIsReadyPNG(); }
bool TexturePluginsController::GetIsPluginReadyJPG() { return Plugin()->GetPluginIsReadyJPG(); }

}  // namespace Varnok::Pano
