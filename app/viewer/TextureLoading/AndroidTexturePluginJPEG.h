#pragma once
// The JPEG plug-in over the native library "texplugin" (every picture that is not PNG).
#include "viewer/TextureLoading/AndroidNativeTexturePlugin.h"

namespace Varnok::Pano {

class AndroidTexturePluginJPEG final : public AndroidNativeTexturePlugin {
 public:
  static constexpr const char* texPlugin = "texplugin";

  AndroidTexturePluginJPEG() : AndroidNativeTexturePlugin(texPlugin) {}

  float GetProgressPNG() override { return -1.0f; }
  float GetProgressJPG() override;
  // Not implemented: throw NotImplementedError.
  bool GetIsPanoLoadedPNG() override { throw NotImplementedError(); }
  bool GetIsPanoLoadedJPG() override;
  bool GetPluginIsReadyJPG() override;
  bool GetPluginIsReadyPNG() override { throw NotImplementedError(); }
};

}  // namespace Varnok::Pano
