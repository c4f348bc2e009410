/*
 * Reports itself ready and finished at all times, so code that polls these flags does not wait on
 * it. Callbacks handed to the load methods are dropped, so no caller may depend on one to
 * continue.
 */
#pragma once
// The iOS plug-in: a stub. Nothing is loaded and no callback is ever called.
#include "viewer/TextureLoading/ITexturePlugin.h"

namespace Varnok::Pano {

class IosTexturePlugin final : public ITexturePlugin {
 public:
  bool SupportTilledTextures() override { return false; }
  void LoadTexture(const std::string&, const std::string&, bool, engine::render::FilterMode, int32_t,
                   TextureCallback) override {}
  void LoadTextures(const std::string&, const TextureLoadSettings&, TexturesCallback) override {}
  void RemoveTexFromGPU(const TextureRef&, const std::string&) override {}
  void Initialize() override {}
  void Update() override {}
  float GetProgressPNG() override { return -1.0f; }
  float GetProgressJPG() override { return -1.0f; }
  // Both formats are answered here, whereas each single-format Android plug-in throws when asked
  // about the other format.
  bool GetIsPanoLoadedPNG() override { return true; }
  bool GetIsPanoLoadedJPG() override { return true; }
  bool GetPluginIsReadyJPG() override { return true; }
  bool GetPluginIsReadyPNG() override { return true; }
};

}  // namespace Varnok::Pano
