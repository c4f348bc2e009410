#pragma once
// One EXIF tag of a picture file as text: ASCII tags (270) as UTF-8 up to the first zero
// byte, the byte tags 40091 and 40092 as UTF-16 little-endian without trailing zeros.
#include <cstdint>
#include <string>

namespace Varnok::Pano {

class ExifHelper {
 public:
  // False with an empty value when the file cannot be read, has no EXIF data, lacks the
  // tag, or the tag's value is not text.
  static bool TryGetExifTagFromFile(const std::string& filePath, uint16_t tag, std::string& tagValue);
};

}  // namespace Varnok::Pano
