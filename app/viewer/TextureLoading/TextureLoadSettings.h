#pragma once
// The settings of one tiled load, copied along with it from the loader to the plug-in.
// Values are taken as given (no clamping).
#include <cstdint>
#include <string>

#include "engine/render/RenderTypes.h"

namespace Varnok::Pano {

struct TextureLoadSettings {
  TextureLoadSettings() = default;
  TextureLoadSettings(bool async, bool mipMaps, bool cleanupMemory, int32_t anisoLevel, int32_t tilesCols,
                      int32_t tilesRows, engine::render::FilterMode filterMode, std::string mime)
      : Async(async),
        MipMaps(mipMaps),
        CleanupMemory(cleanupMemory),
        AnisoLevel(anisoLevel),
        TilesCols(tilesCols),
        TilesRows(tilesRows),
        FilterMode(filterMode),
        Mime(std::move(mime)) {}

  bool Async = false;
  bool MipMaps = false;
  bool CleanupMemory = false;
  int32_t AnisoLevel = 0;
  int32_t TilesCols = 0;
  int32_t TilesRows = 0;
  engine::render::FilterMode FilterMode = engine::render::FilterMode::Point;
  std::string Mime;
};

}  // namespace Varnok::Pano
