// Small files that declare far more than they hold (the picture fuzz seeds, made by
// fuzz/corpus/make_picture_seeds.py), and valid ones that would decode to far more than
// they weigh, are refused before the picture is allocated, at the default limits; pictures
// at their format's greatest real compression within the allowance still decode.
#include <gtest/gtest.h>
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
#include "support/CompactPictures.h"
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
  const auto flat = testsupport::CompactPng(4096, 2048, 8, 0);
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
    DecodeResult r = engine::image::DecodePng(testsupport::CompactPng(4096, 2048, 8, 0, interlaced));
    EXPECT_TRUE(r) << r.error;
    EXPECT_EQ(r.image.width, 4096);
  }
  // The same data cut to a third is refused before the picture is allocated.
  auto cut = testsupport::CompactPng(4096, 2048, 8, 0);
  cut.resize(33 + 12 + (cut.size() - 33 - 12 - 12) / 3);
  DecodeResult r = engine::image::DecodePng(cut);
  EXPECT_NE(r.error.find("too few for a picture of 4096 x 2048"), std::string::npos) << r.error;
}

namespace {

// Squares of 64 pixels in two colours: real content that deflate still packs a thousandfold.
void Checker(uint32_t y, uint8_t* row, size_t bytes) {
  static constexpr uint8_t kColours[2][3] = {{200, 40, 90}, {20, 160, 230}};
  for (size_t x = 0; x < bytes / 3; ++x) std::memcpy(row + 3 * x, kColours[((x / 64) + (y / 64)) % 2], 3);
}

// True when the picture is the checker, compared row by row (no second picture is held).
bool IsChecker(const Image& image) {
  std::vector<uint8_t> row(image.RowBytes());
  for (int y = 0; y < image.height; ++y) {
    Checker(static_cast<uint32_t>(y), row.data(), row.size());
    if (image.channels != 3 || std::memcmp(image.At(0, y), row.data(), row.size()) != 0) return false;
  }
  return true;
}

}  // namespace

TEST(HeldData, ValidFilesThatWouldDecodeToFarMoreThanTheyWeighAreRefusedCheaply) {
  engine::limits::ResetDeviceTextureSide();
  for (const auto& c : testsupport::CompactPictures()) {
    ASSERT_LT(c.bytes.size(), 100u * 1024) << c.what;
    const bool jpeg = engine::image::DetectFormat(c.bytes) == engine::image::FileFormat::Jpeg;
    for (int channels : {3, 4}) {
      if (channels == 4 && !jpeg) continue;
      auto cost = testsupport::MeasureInChild([&] {
        DecodeResult r = jpeg ? engine::image::DecodeJpeg(c.bytes, channels) : engine::image::Decode(c.bytes);
        return r.ok() ? std::string("decoded") : r.error;
      });
      std::printf("%-36s %6zu bytes  %7.3f s  %7ld KiB peak growth  %s\n", c.what, c.bytes.size(), cost.seconds,
                  cost.peakGrowthKb, cost.text.c_str());
      const std::string picture = "a picture of " + std::to_string(c.width) + " x " + std::to_string(c.height);
      EXPECT_NE(cost.text.find(picture + " decodes to "), std::string::npos) << c.what << ": " << cost.text;
      EXPECT_NE(cost.text.find("more than the 50331648 allowed for a file of " + std::to_string(c.bytes.size()) +
                               " bytes"),
                std::string::npos)
          << c.what << ": " << cost.text;
      EXPECT_LT(cost.peakGrowthKb, kPeakKb) << c.what;
      EXPECT_LT(cost.seconds, kSeconds) << c.what;
    }
  }
}

TEST(HeldData, APictureWithinTheFreeAllowanceDecodesWholeAndOneRowMoreIsRefused) {
  // 4096 x 4096 RGB is the allowance exactly.
  const auto within = testsupport::CompactPng(4096, 4096, 8, 2, false, Checker);
  ASSERT_LT(within.size(), 100u * 1024);
  auto cost = testsupport::MeasureInChild([&] {
    DecodeResult r = engine::image::Decode(within);
    if (!r) return r.error;
    return IsChecker(r.image) ? std::string("equal") : std::string("differs");
  });
  std::printf("checker PNG 4096 x 4096 %zu bytes  %.3f s  %ld KiB peak growth  %s\n", within.size(), cost.seconds,
              cost.peakGrowthKb, cost.text.c_str());
  EXPECT_EQ(cost.text, "equal");
  EXPECT_LT(cost.peakGrowthKb, kPeakKb);
  EXPECT_LT(cost.seconds, kSeconds);
  DecodeResult over = engine::image::Decode(testsupport::CompactPng(4096, 4097, 8, 2, false, Checker));
  EXPECT_NE(over.error.find("PNG decode: a picture of 4096 x 4097 decodes to 50343936 bytes, more than the 50331648"),
            std::string::npos)
      << over.error;
  // A JPEG's coefficients count too: a progressive grey picture of 16-bit coefficients
  // costs 2 bytes a pixel besides its RGB output.
  DecodeResult progressive = engine::image::DecodeJpeg(testsupport::DcOnlyJpeg(3200, 3200));
  EXPECT_NE(progressive.error.find("a picture of 3200 x 3200 decodes to 51200000 bytes"), std::string::npos)
      << progressive.error;
  DecodeResult smaller = engine::image::DecodeJpeg(testsupport::DcOnlyJpeg(3072, 3072));
  ASSERT_TRUE(smaller) << smaller.error;
  EXPECT_EQ(smaller.image.At(3071, 3071)[0], 128);
}
