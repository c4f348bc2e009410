#pragma once
// Reads one EXIF tag of a picture as text (libexif). Tags are looked up in every IFD.
// - ASCII tags (e.g. 270 ImageDescription): the bytes up to the first zero byte, as UTF-8.
// - The Windows XP byte tags 40091..40095 (XPTitle, XPComment, XPAuthor, XPKeywords,
//   XPSubject): UTF-16 little-endian converted to UTF-8, trailing zero characters removed.
// Invalid sequences become U+FFFD, so the result is always valid UTF-8.
// Empty optional when the data cannot be read, has no EXIF block, lacks the tag, or the
// tag's value is not text (numbers, rationals, ...). Thread-safe.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine::image {

constexpr uint16_t kExifImageDescription = 270;
constexpr uint16_t kExifXPTitle = 40091;
constexpr uint16_t kExifXPComment = 40092;

// bytes: a whole picture file (JPEG) or a raw EXIF block.
std::optional<std::string> ReadExifText(std::span<const uint8_t> bytes, uint16_t tag);
std::optional<std::string> ReadExifTextFromFile(const std::string& path, uint16_t tag);

}  // namespace engine::image
