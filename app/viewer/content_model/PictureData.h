#pragma once
// A picture cut into tiles, with one texture per tile. Entry i of Textures is tile i as the
// texture plug-in numbers them: in a one-row strip the i-th square from the left (the
// cube-strip viewers rely on that order). Pano pictures are 6 x 1, 12 x 1 or 1 x 1; every
// other picture is 1 x 1.
//
// After construction Textures has TilesCols x TilesRows entries. A tiled load replaces the
// whole array with the plug-in's (or with none when it fails); synchronous loads write
// into the existing entries. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Texture.h"
#include "viewer/content_model/ContentData.h"

namespace Varnok::Pano {

using TextureRef = std::shared_ptr<engine::render::Texture>;
// An array of textures, or none (nullptr).
using TextureArray = std::shared_ptr<std::vector<TextureRef>>;

class PictureData : public ContentData {
 public:
  // A 1 x 1 picture with one empty entry.
  PictureData();
  // Tile counts below 2 become 1; Textures gets cols x rows empty entries.
  PictureData(const std::string& texturePath, Varnok::Pano::FileSource fileSource, std::string mime, int32_t tilesCols,
              int32_t tilesRows);

  int32_t TilesCols() const { return _tilesCols; }
  void SetTilesCols(int32_t value) { _tilesCols = value < 2 ? 1 : value; }
  int32_t TilesRows() const { return _tilesRows; }
  void SetTilesRows(int32_t value) { _tilesRows = value < 2 ? 1 : value; }

  TextureArray Textures;
  // Display time of each frame when the textures are an animation's frames; nothing in
  // this system fills it.
  std::optional<std::vector<float>> FrameTimes;

  // Entry 0 of Textures (none when there is no array).
  TextureRef Texture() const;
  // Writes entry 0, making a one-entry array when there is none.
  void SetTexture(TextureRef texture);

 private:
  int32_t _tilesCols = 1;
  int32_t _tilesRows = 1;
};

}  // namespace Varnok::Pano
