// The C entry points of the Android libraries ("texplugin" for JPEG, "pluginPNG" for PNG),
// built once per library. Booleans are 32-bit integers, paths zero-terminated 8-bit text.
#include <cstdint>

#include "LibraryInstance.h"

TEXLIB_EXPORT RenderEventFunc GetRenderEventFunc() { return &OnRenderEvent; }

TEXLIB_EXPORT void setDebugMode(int32_t enable) { Lib().SetDebugMode(enable != 0); }

// Starts a load and returns 1, or returns 0 if the path is null or the previous load is still
// working. The tiles are uploaded only once the render thread has also run the kCommitTexture
// event.
TEXLIB_EXPORT int32_t setTextureToLoad(const char* path, int32_t useMipmaps, int32_t filterMode, int32_t numTilesCols,
                                       int32_t numTilesRows) {
  if (!path) return 0;
  texplugin::LoadRequest request;
  request.path = path;
  request.mipmaps = useMipmaps != 0;
  request.filter = filterMode;
  // Counts below 1 are raised to 1 when the job starts.
  request.cols = numTilesCols;
  request.rows = numTilesRows;
  return Lib().Load(request) ? 1 : 0;
}

TEXLIB_EXPORT int32_t isTextureLoaded() { return Lib().IsLoaded() ? 1 : 0; }
TEXLIB_EXPORT int32_t getMemoryErrorFlagSet() { return Lib().MemoryError() ? 1 : 0; }
TEXLIB_EXPORT float getProgress() { return Lib().Progress(); }
TEXLIB_EXPORT int32_t isReady() { return Lib().IsReady() ? 1 : 0; }
TEXLIB_EXPORT int32_t getPreparedBitmapTileWidth() { return Lib().TileWidth(); }
TEXLIB_EXPORT int32_t getPreparedBitmapTileHeight() { return Lib().TileHeight(); }
// The first call for a loaded tile makes the caller its owner: cleanPreparedBitmap then leaves
// that texture alone, and it goes through setTextureToRemove and the kRemoveTexture event instead.
TEXLIB_EXPORT int32_t getTextureHandle(int32_t texId) { return Lib().TextureHandle(texId); }
TEXLIB_EXPORT void cleanPreparedBitmap() { Lib().Clean(); }
TEXLIB_EXPORT void setTextureToRemove(int32_t texID) { Lib().SetTextureToRemove(texID); }
TEXLIB_EXPORT int32_t WasTextureRemoved() { return Lib().WasTextureRemoved() ? 1 : 0; }
