/*
 * Splits the engine's optional EXIF text into a found flag and a string, overwriting tagValue even
 * on failure.
 */
#include "viewer/TextureLoading/ExifHelper.h"

#include "engine/image/Exif.h"

namespace Varnok::Pano {

bool ExifHelper::TryGetExifTagFromFile(const std::string& filePath, uint16_t tag, std::string& tagValue) {
  auto text = engine::image::ReadExifTextFromFile(filePath, tag);
  tagValue = text.value_or(std::string());
  return text.has_value();
}

}  // namespace Varnok::Pano
