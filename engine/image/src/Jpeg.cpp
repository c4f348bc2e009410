// Decoding goes through libjpeg's own interface, which (unlike TurboJPEG's) lets the
// decompressor take its limits before it reads a byte; encoding through TurboJPEG.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h: the error codes.
#include <jerror.h>
#include <turbojpeg.h>

#include <csetjmp>
#include <memory>

#include "Guarded.h"
#include "engine/Limits.h"
#include "engine/image/Codec.h"
#include "engine/image/FileHolds.h"
#include "engine/image/JpegScanLimit.h"

// libjpeg reports errors by longjmp, so the functions that call it keep only trivially
// destructible locals between setjmp and the calls; buffers live in their callers.

namespace engine::image {
namespace {

struct TjDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

std::string TjError(void* handle, const char* what) {
  return std::string(what) + ": " + tjGetErrorStr2(handle);
}

struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool warned;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  if (level < 0 && !err->warned) {
    err->warned = true;
    (*info->err->format_message)(info, err->message);
  }
}

bool CreateJpeg(j_decompress_ptr info, JpegError* err) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(info);
  return true;
}

bool ReadJpegHeader(j_decompress_ptr info, JpegError* err, const uint8_t* data, size_t size) {
  if (setjmp(err->jump)) return false;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  jpeg_read_header(info, TRUE);
  return true;
}

bool ReadJpegPixels(j_decompress_ptr info, JpegError* err, uint8_t* pixels, size_t stride) {
  if (setjmp(err->jump)) return false;
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = pixels + static_cast<size_t>(info->output_scanline) * stride;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

DecodeResult DecodeJpegUnguarded(std::span<const uint8_t> bytes, int channels);

}  // namespace

DecodeResult DecodeJpeg(std::span<const uint8_t> bytes, int channels) {
  return detail::Guarded("JPEG decode", [&] { return DecodeJpegUnguarded(bytes, channels); });
}

namespace {

struct Decompressor {
  jpeg_decompress_struct info{};
  JpegError err{};
  holds::JpegScanLimit scans{};
  bool created = false;
  Decompressor() {
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnJpegError;
    err.base.emit_message = OnJpegMessage;
    created = CreateJpeg(&info, &err);
    if (!created) return;
    // The limits hold from the first byte read.
    info.mem->max_memory_to_use = static_cast<long>(limits::kJpegMemoryBytes);
    scans.Install(&info);
  }
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  std::string Error(const char* what) const {
    if (scans.exceeded) return std::string(what) + ": " + holds::JpegScanWorkError(scans.work);
    return std::string(what) + ": " + (err.message[0] ? err.message : "failed");
  }
};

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
  Decompressor d;
  if (!d.created) {
    result.error = "JPEG decode: out of memory";
    return result;
  }
  if (!ReadJpegHeader(&d.info, &d.err, bytes.data(), bytes.size())) {
    result.error = d.Error("JPEG header");
    return result;
  }
  const uint64_t width = d.info.image_width, height = d.info.image_height;
  if (width == 0 || height == 0) {
    result.error = "JPEG decode: empty picture";
    return result;
  }
  // libjpeg sizes its buffers (the whole picture's coefficients when progressive) as it
  // starts: check the declared size first.
  if (auto tooLarge = limits::CheckPictureSize(width, height); !tooLarge.empty()) {
    result.error = "JPEG decode: " + tooLarge;
    return result;
  }
  // The data must hold the picture (and its scans stay within the work limit) before the
  // picture and libjpeg's coefficients are allocated.
  holds::JpegFrame frame;
  if (auto held = holds::CheckJpeg(bytes, &frame); !held.empty()) {
    result.error = "JPEG decode: " + held;
    return result;
  }
  if (auto dear = holds::CheckDecodedBytes(width, height, width * height * channels + frame.coefficientBytes, bytes.size());
      !dear.empty()) {
    result.error = "JPEG decode: " + dear;
    return result;
  }
  d.info.out_color_space = channels == 3 ? JCS_EXT_RGB : JCS_EXT_RGBA;
  Image image = Image::Make(static_cast<int>(width), static_cast<int>(height), channels);
  // A warning (truncated or corrupt data) fails the decode: the picture is incomplete.
  if (!ReadJpegPixels(&d.info, &d.err, image.pixels.data(), static_cast<size_t>(width) * channels) || d.err.warned) {
    result.error = d.Error("JPEG decode");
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
