// The C entry points of the desktop libraries ("DirectX11_LibJPG", "DirectX11_LibPNG") over
// the same decoder. Texture handles are pointer-sized and hold the GL texture name. There is
// no clean-up call: a picture is dropped when the next one is prepared.
#include <cstdint>

#include "LibraryInstance.h"

TEXLIB_EXPORT RenderEventFunc GetRenderEventFunc() { return &OnRenderEvent; }

TEXLIB_EXPORT void PrepareTexture(const char* fileName, int32_t mipmaps, int32_t filter, int32_t numTilesCols,
                                  int32_t numTilesRows) {
  texplugin::LoadRequest request;
  request.path = fileName ? fileName : "";
  request.mipmaps = mipmaps != 0;
  request.filter = filter;
  request.cols = numTilesCols;
  request.rows = numTilesRows;
  Lib().Prepare(request);
}

TEXLIB_EXPORT int32_t CheckPNG() { return Lib().IsPrepared() ? 1 : 0; }
TEXLIB_EXPORT int32_t CheckGPU() { return Lib().IsLoaded() ? 1 : 0; }
TEXLIB_EXPORT intptr_t GetTextureHandle(int32_t texId) { return static_cast<intptr_t>(Lib().TextureHandle(texId)); }
TEXLIB_EXPORT void SetTextureToRemove(intptr_t texId) { Lib().SetTextureToRemove(static_cast<int32_t>(texId)); }
TEXLIB_EXPORT int32_t CheckClear() { return Lib().WasTextureRemoved() ? 1 : 0; }

#if TEXLIB_DESKTOP_JPEG
TEXLIB_EXPORT int32_t GetTileWidth() { return Lib().TileWidth(); }
TEXLIB_EXPORT int32_t GetTileHeight() { return Lib().TileHeight(); }
// Declared by the library's interface; nothing calls them.
TEXLIB_EXPORT int32_t Test() { return 0; }
TEXLIB_EXPORT void Load() {}
TEXLIB_EXPORT void RemoveCurrentTexture() {}
#else
TEXLIB_EXPORT int32_t getPreparedBitmapTileWidth() { return Lib().TileWidth(); }
TEXLIB_EXPORT int32_t getPreparedBitmapTileHeight() { return Lib().TileHeight(); }
#endif
