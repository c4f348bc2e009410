#pragma once
// The PNG plug-in over the native library "pluginPNG".
#include "viewer/TextureLoading/AndroidNativeTexturePlugin.h"

namespace Varnok::Pano {

class AndroidTexturePluginPNG final : public AndroidNativeTexturePlugin {
 public:
  static constexpr const char* texPlugin = "pluginPNG";

  AndroidTexturePluginPNG() : AndroidNativeTexturePlugin(texPlugin) {}

  float GetProgressPNG() override;
  float GetProgressJPG() override { return -1.0f; }
  bool GetIsPanoLoadedPNG() override;
  // Not implemented: throw NotImplementedError.
  bool GetIsPanoLoadedJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyPNG() override;
};

}  // namespace Varnok::Pano
