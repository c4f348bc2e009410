// The EXIF text of a picture (titles and descriptions of picked photos).
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "engine/image/Exif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (uint16_t tag : {engine::image::kExifImageDescription, engine::image::kExifXPTitle, engine::image::kExifXPComment}) {
    if (auto text = engine::image::ReadExifText(bytes, tag)) fuzz::Check(fuzz::IsUtf8(*text), "EXIF text is not UTF-8");
  }
  return 0;
}
