// Small files that declare far more than they hold (the picture fuzz seeds, made by
// fuzz/corpus/make_picture_seeds.py) are refused before the picture is allocated, at the
// default limits, and pictures at their format's greatest real compression still decode.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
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

}  // namespace

TEST(HeldData, SmallFilesDeclaringMoreThanTheyHoldAreRefusedCheaply) {
  engine::limits::ResetDeviceTextureSide();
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
