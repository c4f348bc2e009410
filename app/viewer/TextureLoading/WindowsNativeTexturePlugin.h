#pragma once
// The driver of one desktop native texture library: a queue of tiled loads served one at a
// time, with no readiness check, no time limit, no memory check and no retry. A load waits
// (once per frame) for the library to have the picture prepared, sends render event 1,
// waits for the tiles to be on the GPU and wraps them. Removals go one per frame once the
// library has cleared the previous one; a texture this plug-in did not make is dropped.
// Main thread only; objects must be held by shared_ptr.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/render/RenderTypes.h"
#include "viewer/TextureLoading/NativeTexturePlugin.h"

namespace Varnok::Pano {

class WindowsNativeTexturePlugin : public NativeTexturePlugin {
 public:
  void Initialize() override;
  void Update() override;
  float GetProgressPNG() override { return -1.0f; }
  float GetProgressJPG() override { return -1.0f; }
  bool GetIsPanoLoadedPNG() override { throw NotImplementedError(); }
  bool GetIsPanoLoadedJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyJPG() override { throw NotImplementedError(); }
  bool GetPluginIsReadyPNG() override { throw NotImplementedError(); }

  // Engine texture's native pointer -> the library's handle of that tile.
  std::map<intptr_t, intptr_t> shaderResourceViewPtrByTexPtr;

 protected:
  struct Traits {
    std::string library;
    bool pngTileSizeEntryPoints;  // tile size from getPreparedBitmapTileWidth/Height
    bool repointHandle;           // point each tile at its handle a second time
    engine::render::TextureWrapMode wrap;
    bool frameAfterEvent;  // CallPluginRenderEvent waits one more frame
    bool sendInitEvent;    // Initialize sends the initialisation event
  };
  explicit WindowsNativeTexturePlugin(Traits traits) : _traits(std::move(traits)) {}
  const DesktopTextureLibrary& Library();

 private:
  engine::render::PluginEventFn RenderEventFunc() override { return Library().GetRenderEventFunc(); }
  bool FrameAfterEvent() const override { return _traits.frameAfterEvent; }
  void MoveLoadQueue() override;
  engine::Routine RunLoadChain();

  const Traits _traits;
  std::shared_ptr<const DesktopTextureLibrary> _library;
  bool _rdyToLoadNewTexture = true;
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
