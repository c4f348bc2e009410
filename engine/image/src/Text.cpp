/*
 * Turns raw text bytes, either zero-terminated or UTF-16 with the low byte first, into UTF-8.
 * Malformed UTF-16 is replaced, not rejected.
 */
#include "Text.h"

#include <algorithm>

#include "engine/Utf8.h"

namespace engine::image::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string Utf8UpToZero(std::span<const uint8_t> bytes) {
  // Without a zero byte, end is the end of the span and all of it is used.
  auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return EncodeUtf8(DecodeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<size_t>(end - bytes.begin()))));
}

std::string Utf8FromUtf16Le(std::span<const uint8_t> bytes) {
  std::u32string chars;
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    char32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      char32_t low = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        chars += 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        ++i;
        continue;
      }
    }
    chars += (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u;
  }
  // An odd last byte is half a unit and becomes a replacement character, which also keeps any
  // zeros before it from being trimmed.
  if (bytes.size() % 2) chars += kReplacement;
  while (!chars.empty() && chars.back() == 0) chars.pop_back();
  return EncodeUtf8(chars);
}

}  // namespace engine::image::detail
