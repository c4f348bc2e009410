#pragma once
// The driver of one desktop native texture library: a queue of tiled loads served one at a
// time, with no readiness check, no time limit, no memory check and no retry. A load waits
// (once per frame) for the library to have the picture prepared, sends render event 1,
// waits for the tiles to be on the GPU and wraps them. Removals go one per frame once the
// library has cleared the previous one; a texture this plug-in did not make is dropped.
// Main thread only; objects must be held by shared_ptr.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/render/RenderTypes.h"
#include "viewer/TextureLoading/ITexturePlugin.h"
#include "viewer/TextureLoading/NativeTextureLibrary.h"

namespace Varnok::Pano {

class WindowsNativeTexturePlugin : public ITexturePlugin,
                                   public std::enable_shared_from_this<WindowsNativeTexturePlugin> {
 public:
  bool SupportTilledTextures() override { return true; }
  // One tile through LoadTextures.
  void LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                   engine::render::FilterMode filterMode, int32_t anisoLevel, TextureCallback e_onTextureLoaded) override;
  void LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                    TexturesCallback onTextureLoaded) override;
  // Queues the texture's native pointer.
  void RemoveTexFromGPU(const TextureRef& texture, const std::string& mime) override;
  void Initialize() override;
  void Update() override;
  float GetProgressPNG() override { return -1.0f; }
  float GetProgressJPG() override { return -1.0f; }
  bool GetIsPanoLoadedPNG() override { throw NotImplementedError(); }
  bool GetIsPanoLoadedJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyPNG() override { throw NotImplementedError(); }

  engine::Routine CallPluginRenderEvent(int eventID);

  // Engine texture's native pointer -> the library's handle of that tile.
  std::map<intptr_t, intptr_t> shaderResourceViewPtrByTexPtr;

 protected:
  struct Traits {
    std::string library;
    bool pngTileSizeEntryPoints;  // tile size from getPreparedBitmapTileWidth/Height
    bool repointHandle;           // point each tile at its handle a second time
    engine::render::TextureWrapMode wrap;
    bool frameAfterEvent;  // CallPluginRenderEvent waits one more frame
    bool sendInitEvent;    // Initialize sends event 42
  };
  explicit WindowsNativeTexturePlugin(Traits traits) : _traits(std::move(traits)) {}
  const DesktopTextureLibrary& Library();

 private:
  void MoveLoadQueue();
  engine::Routine RunLoadChain();

  const Traits _traits;
  std::shared_ptr<const DesktopTextureLibrary> _library;
  std::shared_ptr<LoadTextureTask> _currenLoadTextureTask;
  bool _rdyToLoadNewTexture = true;
  std::deque<std::shared_ptr<LoadTextureTask>> _loadQueue;
  std::deque<intptr_t> _unloadQueue;
};

// Over "DirectX11_LibJPG".
class WindowsTexturePluginJPG final : public WindowsNativeTexturePlugin {
 public:
  static constexpr const char* TEX_PLUGIN_NAME = "DirectX11_LibJPG";
  WindowsTexturePluginJPG()
      : WindowsNativeTexturePlugin({TEX_PLUGIN_NAME, false, true, engine::render::TextureWrapMode::Clamp, true, true}) {}
};

// Over "DirectX11_LibPNG": mirror-once wrapping, no second pointing, no frame after an
// event, no initialisation event.
class WindowsTexturePluginPNG final : public WindowsNativeTexturePlugin {
 public:
  static constexpr const char* TEX_PLUGIN_NAME = "DirectX11_LibPNG";
  WindowsTexturePluginPNG()
      : WindowsNativeTexturePlugin(
            {TEX_PLUGIN_NAME, true, false, engine::render::TextureWrapMode::MirrorOnce, false, false}) {}
};

}  // namespace Varnok::Pano
