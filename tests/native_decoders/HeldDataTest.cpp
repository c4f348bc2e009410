// Small files that declare far more than they hold (the picture fuzz seeds, made by
// fuzz/corpus/make_picture_seeds.py), through the texture libraries' row decoders as the
// library drives them (header, then the whole picture's memory, then bands of rows) and
// through the thumbnail maker: refused before the picture is allocated, at the default
// limits, with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RowDecoder.h"
#include "android/Plugins.h"
#include "engine/Files.h"
#include "engine/image/Codec.h"
#include "engine/platform/Android.h"
#include "support/PeakGrowth.h"
#include "support/TempDir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double kSeconds = 2.0;  // the sanitizers slow each decode down several times
#else
constexpr double kSeconds = 0.5;
#endif
constexpr long kPeakKb = 64 * 1024;

std::string SeedPath(const std::string& name) {
  return std::string(VIEWER_TEST_SOURCE_DIR) + "/fuzz/corpus/picture/" + name;
}

std::vector<uint8_t> Seed(const std::string& name) {
  auto bytes = engine::files::ReadAllBytes(SeedPath(name));
  if (!bytes) ADD_FAILURE() << "missing seed " << name;
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// As the tile library does: the header, the picture's memory, then bands of 64 rows.
std::string DecodeRows(texplugin::RowDecoder& decoder, const std::vector<uint8_t>& file) {
  int width = 0, height = 0;
  std::string error;
  if (!decoder.Start(file.data(), file.size(), width, height, error)) return error;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * 3 * static_cast<size_t>(height));
  std::vector<uint8_t*> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = pixels.data() + static_cast<size_t>(y) * width * 3;
  if (decoder.NeedsAllRows()) return decoder.ReadRows(rows.data(), height, error) ? "decoded" : error;
  for (int y = 0; y < height; y += 64)
    if (!decoder.ReadRows(rows.data() + y, height - y < 64 ? height - y : 64, error)) return error;
  return "decoded";
}

struct Held {
  const char* seed;
  const char* error;
};

constexpr Held kRowCases[] = {
    {"held-png-16384-cut.png", "too few for a picture of 16384 x 16384"},
    {"held-jpeg-16384-baseline-cut.jpg", "too few for a picture of 16384 x 16384"},
    {"held-jpeg-16384-progressive-cut.jpg", "too few for a picture of 16384 x 16384"},
    {"held-jpeg-4096-499-scans.jpg", "more than the 16777216 allowed"},
    {"held-jpeg-512-200-scans.jpg", "more than the 262144 allowed"},
    {"held-jpeg-16384-499-scans.jpg", "too few for a picture of 16384 x 16384"},
    {"found-jpeg-ff00-before-frame.jpg", "too few for a picture of 16384 x 16384"},
};

constexpr Held kThumbnailCases[] = {
    {"held-png-16384-cut.png", "too few for a picture of 16384 x 16384"},
    {"held-jpeg-16384-baseline-cut.jpg", "too few for a picture of 16384 x 16384"},
    {"held-jpeg-16384-progressive-cut.jpg", "too few for a picture of 16384 x 16384"},
    {"held-gif-16384-frame.gif", "too few for a frame of 16384 x 16384"},
    {"held-gif-16384-screen.gif", "mostly empty"},
    {"held-jpeg-4096-499-scans.jpg", "more than the 16777216 allowed"},
    {"held-jpeg-16384-499-scans.jpg", "too few for a picture of 16384 x 16384"},
};

void ExpectCheap(const char* what, const Held& c, const testsupport::CallCost& cost) {
  std::printf("%-12s %-40s %7.3f s  %7ld KiB peak growth  %s\n", what, c.seed, cost.seconds, cost.peakGrowthKb,
              cost.text.c_str());
  EXPECT_NE(cost.text.find(c.error), std::string::npos) << what << " " << c.seed << ": " << cost.text;
  EXPECT_LT(cost.peakGrowthKb, kPeakKb) << what << " " << c.seed;
  EXPECT_LT(cost.seconds, kSeconds) << what << " " << c.seed;
}

}  // namespace

TEST(NativeDecoders, TheRowDecodersRefuseFilesThatCannotHoldTheirPictureBeforeItIsAllocated) {
  for (const Held& c : kRowCases) {
    const auto bytes = Seed(c.seed);
    ASSERT_LT(bytes.size(), 100u * 1024) << c.seed;
    const bool png = bytes.size() > 1 && bytes[1] == 'P';
    auto cost = testsupport::MeasureInChild([&] {
      auto decoder = png ? texplugin::MakePngRowDecoder() : texplugin::MakeJpegRowDecoder();
      return DecodeRows(*decoder, bytes);
    });
    ExpectCheap("row decoder", c, cost);
  }
  // A picture its file does hold, with a few scans, decodes.
  auto decoder = texplugin::MakeJpegRowDecoder();
  EXPECT_EQ(DecodeRows(*decoder, Seed("held-jpeg-512-8-scans.jpg")), "decoded");
  auto pngDecoder = texplugin::MakePngRowDecoder();
  EXPECT_EQ(DecodeRows(*pngDecoder, engine::image::EncodePng(engine::image::Image::Make(1024, 512, 3)).bytes),
            "decoded");
}

TEST(NativeDecoders, TheThumbnailMakerRefusesThemAndSaysWhy) {
  native::android::RegisterThumbnailCreator();
  testsupport::TempDir dir;
  const std::string output = dir / "thumb.jpg";
  auto make = [&](const std::string& input) {
    auto answer = engine::android::JavaBridge::CallStatic("co.varnokutils.viewerplugin.ThumbnailCreator",
                                                          "CreateThumbnail", {input, output, 256, 128, true});
    return std::get<std::string>(answer);
  };
  for (const Held& c : kThumbnailCases) {
    const std::string path = SeedPath(c.seed);
    auto cost = testsupport::MeasureInChild([&] { return make(path); });
    EXPECT_EQ(cost.text.rfind("False|" + path + "|", 0), 0u) << cost.text;
    ExpectCheap("thumbnail", c, cost);
  }
  EXPECT_EQ(make(SeedPath("held-jpeg-512-8-scans.jpg")), "True|" + SeedPath("held-jpeg-512-8-scans.jpg") + "|1.000000");
}
