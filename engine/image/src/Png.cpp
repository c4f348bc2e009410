/*
 * Converts between PNG data in memory and 8-bit RGB or RGBA pictures through libpng. Decoding runs
 * in two guarded steps, header then rows, with the size and data checks between them so that they
 * come before the picture is allocated. Encoding writes all rows in one guarded step. One PngIo
 * carries the input position or output buffer as well as the error text, and it serves libpng's
 * I/O and error callbacks alike.
 */
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Guarded.h"
#include "engine/Limits.h"
#include "engine/image/Codec.h"
#include "engine/image/FileHolds.h"

// libpng reports errors by longjmp, so the functions that call it keep only trivially
// destructible locals between setjmp and the calls; buffers live in their callers.

namespace engine::image {
namespace {

// Reading uses data, size and offset; writing uses out. libpng holds the address of this object,
// so it must stay in place until the png struct is destroyed. It owns neither the input nor the
// output.
struct PngIo {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t offset = 0;
  std::vector<uint8_t>* out = nullptr;
  char message[256] = {0};
};

// libpng requires that this handler does not return. The text is copied first, cut to 255
// characters, because the jump abandons the frames that raised the error.
void OnError(png_structp png, png_const_charp message) {
  auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
  std::snprintf(io->message, sizeof io->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// Warnings are ignored, so a file that only causes warnings still decodes.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep dst, png_size_t length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  // Comparing with the remainder avoids an overflow that offset + length could have. png_error
  // does not return, so the copy below runs only when all the bytes are there.
  if (io->size - io->offset < length) png_error(png, "unexpected end of data");
  std::memcpy(dst, io->data + io->offset, length);
  io->offset += length;
}

void WriteBytes(png_structp png, png_bytep src, png_size_t length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  io->out->insert(io->out->end(), src, src + length);
}

// The bytes are already in the vector. Passing null instead would select libpng's stdio flush,
// which expects a FILE pointer.
void FlushNothing(png_structp) {}

// Reads the header and sets up the transforms to 8-bit RGB or RGBA.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, int* channels) {
  // Each wrapper sets its own jump target, since jumping into a function that has returned is
  // undefined. After a false return the reason is in PngIo's message.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
  // Together these calls bring every colour type to 3 or 4 channels of 8 bits. A 4-bit grey file
  // with a tRNS chunk ends as RGBA, and a palette file without one as RGB.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  // Must follow the transforms: it makes png_get_channels count the converted output, so a plain
  // grey file reports 3 rather than 1.
  png_read_update_info(png, info);
  *width = w;
  *height = h;
  *channels = png_get_channels(png, info);
  return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to the end chunk, so data that breaks off after the last row still fails.
  png_read_end(png, info);
  return true;
}

bool WriteImage(png_structp png, png_infop info, const Image* image, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
               image->channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

DecodeResult DecodePngUnguarded(std::span<const uint8_t> bytes) {
  DecodeResult result;
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    result.error = "PNG decode: not a PNG file";
    return result;
  }
  PngIo io;
  io.data = bytes.data();
  // The offset stays 0 although the signature was checked above, because libpng reads and checks
  // those 8 bytes itself.
  io.size = bytes.size();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
    result.error = "PNG decode: out of memory";
    return result;
  }
  png_set_read_fn(png, &io, ReadBytes);
  // libpng refuses a larger header itself, and allocates no chunk beyond the limit.
  const limits::PictureLimits pictures = limits::Pictures();
  // The limits are capped at the largest dimension PNG allows, which also keeps the narrowing
  // casts from losing bits.
  png_set_user_limits(png, static_cast<png_uint_32>(std::min<uint64_t>(pictures.maxWidth, PNG_UINT_31_MAX)),
                      static_cast<png_uint_32>(std::min<uint64_t>(pictures.maxHeight, PNG_UINT_31_MAX)));
  png_set_chunk_malloc_max(png, limits::kPngChunkBytes);
  png_set_chunk_cache_max(png, limits::kPngChunkCount);
  // Every ancillary chunk but transparency is skipped unread: libpng reads some (tEXt, sPLT,
  // eXIf, ...) whole into memory at whatever size they claim, and no decode here uses them.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_uint_32 width = 0, height = 0;
  int channels = 0;
  bool ok = ReadHeader(png, info, &width, &height, &channels);
  if (ok && (width == 0 || height == 0 || (channels != 3 && channels != 4))) {
    // Failures found here use the same message buffer as libpng's own, so they share the exit
    // below, after the struct is freed.
    std::snprintf(io.message, sizeof io.message, "unsupported layout");
    ok = false;
  }
  if (ok) {
    if (auto tooLarge = limits::CheckPictureSize(width, height); !tooLarge.empty()) {
      std::snprintf(io.message, sizeof io.message, "%s", tooLarge.c_str());
      ok = false;
    } else if (auto held = holds::CheckPng(bytes); !held.empty()) {
      // Before the picture is allocated: a file cut short would cost all of it.
      std::snprintf(io.message, sizeof io.message, "%s", held.c_str());
      ok = false;
    } else if (auto dear = holds::CheckDecodedBytes(width, height, uint64_t{width} * height * channels, bytes.size());
               !dear.empty()) {
      std::snprintf(io.message, sizeof io.message, "%s", dear.c_str());
      ok = false;
    }
  }
  Image image;
  if (ok) {
    // The read struct must be freed whatever the allocation below does.
    try {
      image = Image::Make(static_cast<int>(width), static_cast<int>(height), channels);
      std::vector<png_bytep> rows(height);
      // The rows point into image's buffer, so image must not be resized or replaced until
      // ReadRows returns.
      for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.At(0, static_cast<int>(y));
      ok = ReadRows(png, info, rows.data());
    } catch (...) {
      // The struct is a C object with no destructor, so it is freed by hand before the exception
      // goes on to Guarded, which turns it into an error text.
      png_destroy_read_struct(&png, &info, nullptr);
      throw;
    }
  }
  // Freed on success and failure alike. The message lives in io, not in libpng, and can still be
  // read afterwards.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    result.error = std::string("PNG decode: ") + io.message;
    return result;
  }
  result.image = std::move(image);
  return result;
}

}  // namespace

DecodeResult DecodePng(std::span<const uint8_t> bytes) {
  return detail::Guarded("PNG decode", [&] { return DecodePngUnguarded(bytes); });
}

EncodeResult EncodePng(const Image& image) {
  EncodeResult result;
  // Valid ensures that every row pointer made below lies within the buffer; Empty rules out zero
  // dimensions, which PNG does not permit.
  if (!image.Valid() || image.Empty()) {
    result.error = "PNG encode: invalid image";
    return result;
  }
  PngIo io;
  io.out = &result.bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    result.error = "PNG encode: out of memory";
    return result;
  }
  png_set_write_fn(png, &io, WriteBytes, FlushNothing);
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  // The cast only satisfies libpng's non-const row type; writing does not change the pixels.
  for (int y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(image.At(0, y));
  bool ok = WriteImage(png, info, &image, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    // Output may have been appended before the error, so it is dropped and a failed result carries
    // no partial file.
    result.bytes.clear();
    result.error = std::string("PNG encode: ") + io.message;
  }
  return result;
}

}  // namespace engine::image
