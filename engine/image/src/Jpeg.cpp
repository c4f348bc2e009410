#include <turbojpeg.h>

#include <memory>

#include "Guarded.h"
#include "engine/Limits.h"
#include "engine/image/Codec.h"

namespace engine::image {
namespace {

struct TjDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

std::string TjError(void* handle, const char* what) {
  return std::string(what) + ": " + tjGetErrorStr2(handle);
}

DecodeResult DecodeJpegUnguarded(std::span<const uint8_t> bytes, int channels);

}  // namespace

DecodeResult DecodeJpeg(std::span<const uint8_t> bytes, int channels) {
  return detail::Guarded("JPEG decode", [&] { return DecodeJpegUnguarded(bytes, channels); });
}

namespace {
DecodeResult DecodeJpegUnguarded(std::span<const uint8_t> bytes, int channels) {
  DecodeResult result;
  if (channels != 3 && channels != 4) {
    result.error = "JPEG decode: channels must be 3 or 4";
    return result;
  }
  if (bytes.empty()) {
    result.error = "JPEG decode: no data";
    return result;
  }
  TjHandle tj(tjInitDecompress());
  if (!tj) {
    result.error = "JPEG decode: cannot create decompressor";
    return result;
  }
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                          &subsampling, &colorspace) != 0) {
    result.error = TjError(tj.get(), "JPEG header");
    return result;
  }
  if (width <= 0 || height <= 0) {
    result.error = "JPEG decode: empty picture";
    return result;
  }
  if (auto tooLarge = limits::CheckPictureSize(width, height); !tooLarge.empty()) {
    result.error = "JPEG decode: " + tooLarge;
    return result;
  }
  Image image = Image::Make(width, height, channels);
  // A warning (truncated or corrupt data) still returns -1: the picture is incomplete.
  if (tjDecompress2(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), image.pixels.data(), width, 0,
                    height, channels == 3 ? TJPF_RGB : TJPF_RGBA, 0) != 0) {
    result.error = TjError(tj.get(), "JPEG decode");
    return result;
  }
  result.image = std::move(image);
  return result;
}
}  // namespace

EncodeResult EncodeJpeg(const Image& image, int quality) {
  EncodeResult result;
  if (!image.Valid() || image.Empty()) {
    result.error = "JPEG encode: invalid image";
    return result;
  }
  if (quality < 1 || quality > 100) {
    result.error = "JPEG encode: quality must be 1..100";
    return result;
  }
  TjHandle tj(tjInitCompress());
  if (!tj) {
    result.error = "JPEG encode: cannot create compressor";
    return result;
  }
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj.get(), image.pixels.data(), image.width, 0, image.height, image.channels == 3 ? TJPF_RGB : TJPF_RGBA,
                  &out, &size, TJSAMP_420, quality, 0) != 0) {
    result.error = TjError(tj.get(), "JPEG encode");
    tjFree(out);
    return result;
  }
  result.bytes.assign(out, out + size);
  tjFree(out);
  return result;
}

}  // namespace engine::image
