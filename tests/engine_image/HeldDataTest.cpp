// Small files that declare far more than they hold (the picture fuzz seeds, made by
// fuzz/corpus/make_picture_seeds.py) are refused before the picture is allocated, at the
// default limits, and pictures at their format's greatest real compression still decode.
#include <gtest/gtest.h>
#include <zlib.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Limits.h"
#include "engine/image/Codec.h"
#include "support/PeakGrowth.h"

using engine::image::DecodeResult;
using engine::image::Image;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers slow every decode down several times; the bound still catches work that
// grows with the declared picture (seconds, as these files took before).
constexpr double kSeconds = 2.0;
#else
constexpr double kSeconds = 0.5;
#endif
constexpr long kPeakKb = 64 * 1024;

std::vector<uint8_t> Seed(const std::string& name) {
  auto bytes = engine::files::ReadAllBytes(std::string(VIEWER_TEST_SOURCE_DIR) + "/fuzz/corpus/picture/" + name);
  if (!bytes) ADD_FAILURE() << "missing seed " << name;
  return bytes ? *bytes : std::vector<uint8_t>{};
}

struct Held {
  const char* seed;
  const char* error;
};

// The kinds of file the decoders used to allocate gigabytes for, or work seconds on.
constexpr Held kHeld[] = {
    {"held-png-16384-cut.png", "too few for a picture of 16384 x 16384"},
    {"held-jpeg-16384-baseline-cut.jpg", "too few for a picture of 16384 x 16384"},
    {"held-jpeg-16384-progressive-cut.jpg", "too few for a picture of 16384 x 16384"},
    {"held-gif-16384-frame.gif", "too few for a frame of 16384 x 16384"},
    {"held-gif-16384-screen.gif", "mostly empty around its first frame of 1 x 1"},
    {"held-jpeg-4096-499-scans.jpg", "first 65 scans decode 17039360 blocks, more than the 16777216 allowed"},
    {"held-jpeg-512-200-scans.jpg", "more than the 262144 allowed"},
    {"held-jpeg-16384-499-scans.jpg", "too few for a picture of 16384 x 16384"},
    // Found by the fuzzer: bytes 0xFF 0x00 before the frame, which libjpeg skips.
    {"found-jpeg-ff00-before-frame.jpg", "too few for a picture of 16384 x 16384"},
};

uint32_t Be(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  const uint32_t length = Be(static_cast<uint32_t>(data.size()));
  png.insert(png.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  const uint32_t crc = Be(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  png.insert(png.end(), reinterpret_cast<const uint8_t*>(&crc), reinterpret_cast<const uint8_t*>(&crc) + 4);
}

// A grey 8-bit PNG of zeros, deflated by zlib at its best compression.
std::vector<uint8_t> FlatPng(uint32_t width, uint32_t height, bool interlaced) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr(13, 0);
  const uint32_t w = Be(width), h = Be(height);
  std::memcpy(ihdr.data(), &w, 4);
  std::memcpy(ihdr.data() + 4, &h, 4);
  ihdr[8] = 8;
  ihdr[12] = interlaced ? 1 : 0;
  PutChunk(png, "IHDR", ihdr);
  size_t rawSize = static_cast<size_t>(height) * (1 + width);
  if (interlaced) {
    // Adam7: each pass's rows, each with its filter byte.
    static constexpr uint32_t kX0[] = {0, 4, 0, 2, 0, 1, 0}, kDx[] = {8, 8, 4, 4, 2, 2, 1};
    static constexpr uint32_t kY0[] = {0, 0, 4, 0, 2, 0, 1}, kDy[] = {8, 8, 8, 4, 4, 2, 2};
    rawSize = 0;
    for (int pass = 0; pass < 7; ++pass) {
      const size_t pw = (width - kX0[pass] + kDx[pass] - 1) / kDx[pass];
      const size_t ph = (height - kY0[pass] + kDy[pass] - 1) / kDy[pass];
      rawSize += ph * (1 + pw);
    }
  }
  std::vector<uint8_t> raw(rawSize, 0);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> deflated(size);
  EXPECT_EQ(compress2(deflated.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  deflated.resize(size);
  PutChunk(png, "IDAT", deflated);
  PutChunk(png, "IEND", {});
  return png;
}

struct Encoding {
  const char* what;
  int components;
  bool progressive, arithmetic;
  int restartRows;
};

// libjpeg's own encoder, at its most compact: a flat picture, optimised Huffman tables.
std::vector<uint8_t> EncodeFlat(int width, int height, const Encoding& e) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = e.components;
  info.in_color_space = e.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 50, TRUE);
  info.optimize_coding = e.arithmetic ? FALSE : TRUE;  // arithmetic coding adapts by itself
  info.arith_code = e.arithmetic ? TRUE : FALSE;
  info.restart_in_rows = e.restartRows;
  if (e.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * e.components, 77);
  while (info.next_scanline < info.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

}  // namespace

TEST(HeldData, FlatPicturesFromARealEncoderStillDecode) {
  for (const Encoding& e : {Encoding{"baseline", 3, false, false, 0}, Encoding{"baseline, restarts", 3, false, false, 1},
                            Encoding{"progressive", 3, true, false, 0}, Encoding{"progressive grey", 1, true, false, 2},
                            Encoding{"arithmetic", 3, false, true, 0}, Encoding{"arithmetic progressive", 3, true, true, 0}}) {
    const auto bytes = EncodeFlat(2048, 1024, e);
    DecodeResult r = engine::image::DecodeJpeg(bytes);
    EXPECT_TRUE(r) << e.what << " (" << bytes.size() << " bytes): " << r.error;
    EXPECT_EQ(r.image.width, 2048) << e.what;
  }
  // Arithmetic coding holds any picture in a few bytes: larger ones are refused.
  DecodeResult large = engine::image::DecodeJpeg(EncodeFlat(4096, 2048, {"arithmetic", 3, false, true, 0}));
  EXPECT_NE(large.error.find("arithmetic-coded picture of 4096 x 2048 is larger than"), std::string::npos)
      << large.error;
}

TEST(HeldData, SmallFilesDeclaringMoreThanTheyHoldAreRefusedCheaply) {
  engine::limits::ResetDeviceTextureSide();
  // The measure sees what a decode really takes: 4096 x 2048 RGB is 24 MiB.
  const auto flat = FlatPng(4096, 2048, false);
  auto real = testsupport::MeasureInChild([&] { return engine::image::DecodePng(flat).error; });
  EXPECT_EQ(real.text, "");
  EXPECT_GT(real.peakGrowthKb, 24 * 1024);
  for (const Held& c : kHeld) {
    const auto bytes = Seed(c.seed);
    ASSERT_LT(bytes.size(), 100u * 1024) << c.seed;
    const bool jpeg = engine::image::DetectFormat(bytes) == engine::image::FileFormat::Jpeg;
    for (int channels : {3, 4}) {
      if (channels == 4 && !jpeg) continue;
      auto cost = testsupport::MeasureInChild([&] {
        DecodeResult r = jpeg ? engine::image::DecodeJpeg(bytes, channels) : engine::image::Decode(bytes);
        return r.ok() ? std::string("decoded") : r.error;
      });
      std::printf("%-40s %6zu bytes  %7.3f s  %7ld KiB peak growth  %s\n", c.seed, bytes.size(), cost.seconds,
                  cost.peakGrowthKb, cost.text.c_str());
      EXPECT_NE(cost.text.find(c.error), std::string::npos) << c.seed << ": " << cost.text;
      EXPECT_LT(cost.peakGrowthKb, kPeakKb) << c.seed;
      EXPECT_LT(cost.seconds, kSeconds) << c.seed;
    }
  }
}

TEST(HeldData, PicturesAtTheirFormatsGreatestCompressionStillDecode) {
  // One bit a block in the DC scan, end-of-band runs in the AC scans: as small as a JPEG of
  // 512 x 512 gets.
  auto jpeg = engine::image::DecodeJpeg(Seed("held-jpeg-512-8-scans.jpg"));
  ASSERT_TRUE(jpeg) << jpeg.error;
  EXPECT_EQ(jpeg.image.width, 512);
  EXPECT_EQ(jpeg.image.At(511, 511)[0], 128);  // level-shifted zero: mid grey
  // An encoder's own flat picture, and zlib's best on zeros (about 1030 to 1).
  auto flat = engine::image::DecodeJpeg(engine::image::EncodeJpeg(Image::Make(4096, 2048, 3), 10).bytes);
  EXPECT_TRUE(flat) << flat.error;
  for (bool interlaced : {false, true}) {
    DecodeResult r = engine::image::DecodePng(FlatPng(4096, 2048, interlaced));
    EXPECT_TRUE(r) << r.error;
    EXPECT_EQ(r.image.width, 4096);
  }
  // The same data cut to a third is refused before the picture is allocated.
  auto cut = FlatPng(4096, 2048, false);
  cut.resize(33 + 12 + (cut.size() - 33 - 12 - 12) / 3);
  DecodeResult r = engine::image::DecodePng(cut);
  EXPECT_NE(r.error.find("too few for a picture of 4096 x 2048"), std::string::npos) << r.error;
}
