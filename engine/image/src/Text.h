#pragma once
// Byte-to-text conversions for EXIF values. Invalid sequences become U+FFFD.
#include <cstdint>
#include <span>
#include <string>

namespace engine::image::detail {

// The bytes as UTF-8, up to the first zero byte.
std::string Utf8UpToZero(std::span<const uint8_t> bytes);
// UTF-16 little-endian to UTF-8, trailing U+0000 characters removed.
std::string Utf8FromUtf16Le(std::span<const uint8_t> bytes);

}  // namespace engine::image::detail
