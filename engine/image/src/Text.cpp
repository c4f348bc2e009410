#include "Text.h"

#include <algorithm>

namespace engine::image::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at s (0 when invalid).
size_t ValidSequence(std::span<const uint8_t> s) {
  const uint8_t b = s[0];
  size_t len;
  char32_t c, min;
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) { len = 2; c = b & 0x1F; min = 0x80; }
  else if ((b & 0xF0) == 0xE0) { len = 3; c = b & 0x0F; min = 0x800; }
  else if ((b & 0xF8) == 0xF0) { len = 4; c = b & 0x07; min = 0x10000; }
  else return 0;
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (s[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string Utf8UpToZero(std::span<const uint8_t> bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  std::span<const uint8_t> text(bytes.begin(), end);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t n = ValidSequence(text);
    if (n == 0) {
      Append(out, kReplacement);
      n = 1;
    } else {
      out.append(reinterpret_cast<const char*>(text.data()), n);
    }
    text = text.subspan(n);
  }
  return out;
}

std::string Utf8FromUtf16Le(std::span<const uint8_t> bytes) {
  std::u32string chars;
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    char32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      char32_t low = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        chars += 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        ++i;
        continue;
      }
    }
    chars += (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u;
  }
  if (bytes.size() % 2) chars += kReplacement;
  while (!chars.empty() && chars.back() == 0) chars.pop_back();
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) Append(out, c);
  return out;
}

}  // namespace engine::image::detail
