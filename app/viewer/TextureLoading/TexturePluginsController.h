#pragma once
// Holds the texture plug-in of the running platform (the Android router in this edition,
// created when first used and kept for the whole run) and ticks it: Initialize when the
// component starts, Update once per frame. The texture loader reaches the plug-in only
// through here. Singleton scene component; main thread only.
#include <memory>
#include <string>

#include "foundation/singletons/SingletonBasis.h"
#include "viewer/TextureLoading/ITexturePlugin.h"

namespace Varnok::Pano {

class TexturePluginsController : public MonoSingleton<TexturePluginsController> {
 public:
  // The platform's plug-in. Assignable (a test or another edition may put its own).
  static std::shared_ptr<ITexturePlugin>& Plugin();
  // A new plug-in of the platform's kind in the slot (its queues start empty).
  static void Reset();

  void Start() override;
  void Update() override;

  // False when there is no plug-in.
  bool SupportTilledTextures();
  void LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                   engine::render::FilterMode filterMode, int32_t anisoLevel, TextureCallback e_onTextureLoaded);
  void LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                    TexturesCallback onTextureLoaded);
  // Nothing for an absent texture; otherwise the plug-in queues the GPU release and the
  // texture object is destroyed at the end of the frame.
  void RemoveTexture(const TextureRef& texture, const std::string& mime);

  float GetProgressPNG();
  float GetProgressJPG();
  bool GetIsTextureLoadedPNG();
  bool GetIsTextureLoadedJPG();
  bool GetIsPluginReadyPNG();
  bool GetIsPluginReadyJPG();
};

}  // namespace Varnok::Pano
