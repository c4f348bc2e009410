#include "engine/image/Exif.h"

#include <libexif/exif-data.h>

#include <memory>

#include "Text.h"
#include "engine/Files.h"

namespace engine::image {
namespace {

struct ExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

bool IsXpTag(uint16_t tag) { return tag >= EXIF_TAG_XP_TITLE && tag <= EXIF_TAG_XP_SUBJECT; }

}  // namespace

std::optional<std::string> ReadExifText(std::span<const uint8_t> bytes, uint16_t tag) {
  if (bytes.empty()) return std::nullopt;
  std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new());
  if (!data) return std::nullopt;
  // Read what is there as it is: no tag filtering, no "repairs" to the standard. libexif
  // finds the Exif APP1 segment of a JPEG itself, also behind other APP segments.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), bytes.data(), static_cast<unsigned int>(bytes.size()));
  ExifEntry* entry = nullptr;
  for (int ifd = 0; ifd < EXIF_IFD_COUNT && !entry; ++ifd) {
    entry = exif_content_get_entry(data->ifd[ifd], static_cast<ExifTag>(tag));
  }
  if (!entry || !entry->data) return std::nullopt;
  std::span<const uint8_t> value(entry->data, entry->size);
  if (entry->format == EXIF_FORMAT_ASCII) return detail::Utf8UpToZero(value);
  if (IsXpTag(tag) && (entry->format == EXIF_FORMAT_BYTE || entry->format == EXIF_FORMAT_UNDEFINED))
    return detail::Utf8FromUtf16Le(value);
  return std::nullopt;
}

std::optional<std::string> ReadExifTextFromFile(const std::string& path, uint16_t tag) {
  auto bytes = files::ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  return ReadExifText(*bytes, tag);
}

}  // namespace engine::image
