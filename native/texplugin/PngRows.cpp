// PNG rows through libpng. Palettes, grey and low bit depths are expanded to RGB, 16-bit
// samples keep their high byte and alpha is dropped (the tiles are RGB); no gamma or
// colour-space conversion, as in the engine's decoder.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "RowDecoder.h"
#include "engine/Limits.h"
#include "engine/image/FileHolds.h"

namespace texplugin {
namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadData(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (length > r->size - r->offset) png_error(png, "truncated file");
  std::memcpy(out, r->data + r->offset, length);
  r->offset += length;
}

struct ErrorState {
  char message[256];
};

void OnError(png_structp png, png_const_charp message) {
  auto* e = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::strncpy(e->message, message ? message : "decode failed", sizeof e->message - 1);
  e->message[sizeof e->message - 1] = 0;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

class PngRows final : public RowDecoder {
 public:
  PngRows() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err_, OnError, OnWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngRows() override {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }

  bool Start(const uint8_t* data, size_t size, int& width, int& height, std::string& error) override {
    if (!png_ || !info_) {
      error = "PNG: out of memory";
      return false;
    }
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
      error = "PNG: not a PNG file";
      return false;
    }
    reader_ = {data, size, 0};
    if (setjmp(png_jmpbuf(png_))) return Fail(error);
    png_set_read_fn(png_, &reader_, ReadData);
    // The limits hold from the first byte read: libpng refuses a header wider or taller
    // than any device's largest tile layout itself, before it sizes its row buffers.
    using namespace engine::limits;
    png_set_user_limits(png_, static_cast<png_uint_32>(kDefaultTextureSide * kMaxTileCols),
                        static_cast<png_uint_32>(kDefaultTextureSide * kMaxTileRows));
    png_set_chunk_malloc_max(png_, engine::limits::kPngChunkBytes);
    png_set_chunk_cache_max(png_, engine::limits::kPngChunkCount);
    // Every ancillary chunk but transparency is skipped unread: libpng reads some (tEXt,
    // sPLT, eXIf, ...) whole into memory at whatever size they claim; the tiles need none.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png_, info_);
    if (static_cast<uint64_t>(png_get_image_width(png_, info_)) * png_get_image_height(png_, info_) >
        engine::limits::kPicturePixels) {
      error = "PNG: picture exceeds the pixel budget";
      return false;
    }
    // Before the caller allocates the picture: a file cut short would cost all of it.
    if (auto held = engine::image::holds::CheckPng({data, size}); !held.empty()) {
      error = "PNG: " + held;
      return false;
    }
    // The caller allocates the picture as RGB.
    const uint64_t pngWidth = png_get_image_width(png_, info_), pngHeight = png_get_image_height(png_, info_);
    if (auto dear = engine::image::holds::CheckDecodedBytes(pngWidth, pngHeight, pngWidth * pngHeight * 3, size);
        !dear.empty()) {
      error = "PNG: " + dear;
      return false;
    }
    png_set_expand(png_);
    png_set_strip_16(png_);
    png_set_strip_alpha(png_);
    png_set_gray_to_rgb(png_);
    passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    width = static_cast<int>(png_get_image_width(png_, info_));
    height = static_cast<int>(png_get_image_height(png_, info_));
    if (png_get_rowbytes(png_, info_) != static_cast<size_t>(width) * 3) {
      error = "PNG: unexpected row layout";
      return false;
    }
    return true;
  }

  bool ReadRows(uint8_t* const* rows, int count, std::string& error) override {
    if (setjmp(png_jmpbuf(png_))) return Fail(error);
    if (passes_ > 1) {
      png_read_image(png_, const_cast<png_bytepp>(rows));
    } else {
      png_read_rows(png_, const_cast<png_bytepp>(rows), nullptr, static_cast<png_uint_32>(count));
    }
    return true;
  }

  bool NeedsAllRows() const override { return passes_ > 1; }

 private:
  bool Fail(std::string& error) {
    error = std::string("PNG: ") + err_.message;
    return false;
  }

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  Reader reader_{};
  ErrorState err_{};
  int passes_ = 1;
};

}  // namespace

std::unique_ptr<RowDecoder> MakePngRowDecoder() { return std::make_unique<PngRows>(); }

}  // namespace texplugin
