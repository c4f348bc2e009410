// JPEG rows through libjpeg-turbo's scanline interface (TurboJPEG's one-call decompressor
// gives no rows before the whole picture is done). Decoder warnings count as errors, as
// in the engine's decoder: the picture would be incomplete.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h: the error codes.
#include <jerror.h>

#include <csetjmp>
#include <cstdint>
#include <string>

#include "RowDecoder.h"
#include "engine/Limits.h"
#include "engine/image/FileHolds.h"
#include "engine/image/JpegScanLimit.h"

namespace texplugin {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool warned;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  if (level < 0 && !err->warned) {
    err->warned = true;
    (*info->err->format_message)(info, err->message);
  }
}

class JpegRows final : public RowDecoder {
 public:
  JpegRows() {
    info_.err = jpeg_std_error(&err_.base);
    err_.base.error_exit = OnError;
    err_.base.emit_message = OnMessage;
    err_.warned = false;
    err_.message[0] = 0;
    if (setjmp(err_.jump)) return;
    jpeg_create_decompress(&info_);
    created_ = true;
    // The limits hold from the first byte read.
    info_.mem->max_memory_to_use = static_cast<long>(engine::limits::kJpegMemoryBytes);
    scans_.Install(&info_);
  }
  ~JpegRows() override {
    if (created_) jpeg_destroy_decompress(&info_);
  }

  bool Start(const uint8_t* data, size_t size, int& width, int& height, std::string& error) override {
    if (!created_) {
      error = "JPEG: out of memory";
      return false;
    }
    if (setjmp(err_.jump)) return Fail(error);
    jpeg_mem_src(&info_, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info_, TRUE);
    if (info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK) {
      error = "CMYK JPEG pictures are not supported";
      return false;
    }
    // libjpeg sizes its buffers (the whole picture's coefficients when progressive) as
    // it starts: check the declared size first.
    if (static_cast<uint64_t>(info_.image_width) * info_.image_height > engine::limits::kPicturePixels) {
      error = "JPEG: picture of " + std::to_string(info_.image_width) + "x" + std::to_string(info_.image_height) +
              " exceeds the pixel budget";
      return false;
    }
    // Before the caller allocates the picture and libjpeg its coefficients: a file cut short
    // would cost all of them.
    engine::image::holds::JpegFrame frame;
    if (auto held = engine::image::holds::CheckJpeg({data, size}, &frame); !held.empty()) {
      error = "JPEG: " + held;
      return false;
    }
    // The caller's RGB picture and libjpeg's coefficients, which start_decompress fills.
    const uint64_t pixels = uint64_t{info_.image_width} * info_.image_height;
    if (auto dear = engine::image::holds::CheckDecodedBytes(info_.image_width, info_.image_height,
                                                            pixels * 3 + frame.coefficientBytes, size);
        !dear.empty()) {
      error = "JPEG: " + dear;
      return false;
    }
    info_.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info_);
    if (err_.warned) return Fail(error);
    width = static_cast<int>(info_.output_width);
    height = static_cast<int>(info_.output_height);
    return true;
  }

  bool ReadRows(uint8_t* const* rows, int count, std::string& error) override {
    if (setjmp(err_.jump)) return Fail(error);
    int done = 0;
    while (done < count && info_.output_scanline < info_.output_height) {
      done += static_cast<int>(
          jpeg_read_scanlines(&info_, const_cast<JSAMPARRAY>(rows + done), static_cast<JDIMENSION>(count - done)));
    }
    if (err_.warned) return Fail(error);
    return true;
  }

 private:
  bool Fail(std::string& error) {
    if (scans_.exceeded)
      error = "JPEG: " + engine::image::holds::JpegScanWorkError(scans_.work);
    else
      error = std::string("JPEG: ") + (err_.message[0] ? err_.message : "decode failed");
    return false;
  }

  jpeg_decompress_struct info_{};
  ErrorManager err_{};
  engine::image::holds::JpegScanLimit scans_{};
  bool created_ = false;
};

}  // namespace

std::unique_ptr<RowDecoder> MakeJpegRowDecoder() { return std::make_unique<JpegRows>(); }

}  // namespace texplugin
