/*
 * Chooses a decoder from the leading bytes of the data, not from a file name, and wraps the
 * in-memory codecs with file reading and writing. A signature match only selects the decoder,
 * which still has to accept the rest of the data. Decoding reports through DecodeResult, while the
 * writers return an error text that is empty on success.
 */
#include <cstring>

#include "Guarded.h"
#include "engine/Files.h"
#include "engine/image/Codec.h"

namespace engine::image {

// Each length test comes before its compare, so empty or short data ends as Unknown without a read
// past the end.
FileFormat DetectFormat(std::span<const uint8_t> b) {
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return FileFormat::Jpeg;
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return FileFormat::Png;
  if (b.size() >= 6 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
    return FileFormat::Gif;
  return FileFormat::Unknown;
}

DecodeResult Decode(std::span<const uint8_t> bytes) {
  switch (DetectFormat(bytes)) {
    case FileFormat::Jpeg: return DecodeJpeg(bytes, 3);
    case FileFormat::Png: return DecodePng(bytes);
    case FileFormat::Gif: return DecodeGifFirstFrame(bytes);
    case FileFormat::Unknown: break;
  }
  DecodeResult result;
  result.error = bytes.empty() ? "image decode: no data" : "image decode: unknown file format";
  return result;
}

DecodeResult DecodeFile(const std::string& path) {
  return detail::Guarded("image decode", [&] {
    auto bytes = files::ReadAllBytes(path);
    if (!bytes) {
      DecodeResult result;
      result.error = "image decode: cannot read file " + path;
      return result;
    }
    return Decode(*bytes);
  });
}

namespace {
std::string WriteEncoded(const std::string& path, const EncodeResult& encoded) {
  // A failed encode returns before the write, so it does not replace a file already at the path.
  if (!encoded) return encoded.error;
  if (!files::WriteAllBytes(path, encoded.bytes)) return "cannot write file " + path;
  return {};
}
}  // namespace

std::string WritePngFile(const std::string& path, const Image& image) { return WriteEncoded(path, EncodePng(image)); }

std::string WriteJpegFile(const std::string& path, const Image& image, int quality) {
  return WriteEncoded(path, EncodeJpeg(image, quality));
}

}  // namespace engine::image
