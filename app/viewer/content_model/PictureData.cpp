/*
 * Keeps a picture's tile counts and its texture array in step at construction, and gives
 * single-texture access through entry 0.
 */
#include "viewer/content_model/PictureData.h"

namespace Varnok::Pano {

PictureData::PictureData() : Textures(std::make_shared<std::vector<TextureRef>>(1)) {}

PictureData::PictureData(const std::string& texturePath, Varnok::Pano::FileSource fileSource, std::string mime,
                         int32_t tilesCols, int32_t tilesRows)
    : ContentData(texturePath, fileSource, std::move(mime)) {
  SetTilesCols(tilesCols);
  SetTilesRows(tilesRows);
  // Sized from the adjusted members, not the arguments: 6 x 0 becomes 6 x 1 and gives 6 entries.
  Textures = std::make_shared<std::vector<TextureRef>>(static_cast<size_t>(_tilesCols) * static_cast<size_t>(_tilesRows));
}

TextureRef PictureData::Texture() const {
  if (!Textures || Textures->empty()) return nullptr;
  return (*Textures)[0];
}

void PictureData::SetTexture(TextureRef texture) {
  if (!Textures || Textures->empty()) Textures = std::make_shared<std::vector<TextureRef>>(1);
  (*Textures)[0] = std::move(texture);
}

}  // namespace Varnok::Pano
