#pragma once
// The C entry points of the native texture libraries, looked up once per plug-in. Booleans
// cross as 32-bit integers, paths as zero-terminated text. Opening throws
// engine::NativeLibraryError when the library or one of its entry points is missing.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/RenderTypes.h"

namespace Varnok::Pano {

// "texplugin" (JPEG) and "pluginPNG" (PNG).
struct AndroidTextureLibrary {
  static std::shared_ptr<const AndroidTextureLibrary> Open(const std::string& name);

  engine::render::PluginEventFn (*GetRenderEventFunc)() = nullptr;
  void (*setDebugMode)(int32_t enable) = nullptr;
  int32_t (*setTextureToLoad)(const char* path, int32_t useMipmaps, int32_t filterMode, int32_t numTilesCols,
                              int32_t numTilesRows) = nullptr;
  int32_t (*isTextureLoaded)() = nullptr;
  int32_t (*getMemoryErrorFlagSet)() = nullptr;
  float (*getProgress)() = nullptr;
  int32_t (*isReady)() = nullptr;
  int32_t (*getPreparedBitmapTileWidth)() = nullptr;
  int32_t (*getPreparedBitmapTileHeight)() = nullptr;
  int32_t (*getTextureHandle)(int32_t texId) = nullptr;
  void (*cleanPreparedBitmap)() = nullptr;
  void (*setTextureToRemove)(int32_t texID) = nullptr;
  int32_t (*WasTextureRemoved)() = nullptr;
};

// "DirectX11_LibJPG" and "DirectX11_LibPNG". The PNG library gives its tile size through
// getPreparedBitmapTileWidth/Height instead of GetTileWidth/Height.
struct DesktopTextureLibrary {
  static std::shared_ptr<const DesktopTextureLibrary> Open(const std::string& name, bool pngTileSizeEntryPoints);

  engine::render::PluginEventFn (*GetRenderEventFunc)() = nullptr;
  void (*PrepareTexture)(const char* fileName, int32_t mipmaps, int32_t filter, int32_t numTilesCols,
                         int32_t numTilesRows) = nullptr;
  int32_t (*CheckPNG)() = nullptr;
  int32_t (*CheckGPU)() = nullptr;
  int32_t (*TileWidth)() = nullptr;
  int32_t (*TileHeight)() = nullptr;
  intptr_t (*GetTextureHandle)(int32_t texId) = nullptr;
  void (*SetTextureToRemove)(intptr_t texId) = nullptr;
  int32_t (*CheckClear)() = nullptr;
};

// Issues render event `eventId` to `fn`; the engine runs it on the render thread after the
// end of the current frame. Logged and dropped when no renderer runs.
void IssuePluginEvent(engine::render::PluginEventFn fn, int eventId);

}  // namespace Varnok::Pano
