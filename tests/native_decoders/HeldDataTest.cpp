// Small files that declare far more than they hold (the picture fuzz seeds, made by
// fuzz/corpus/make_picture_seeds.py), and valid ones that would decode to far more than
// they weigh, through the texture libraries' row decoders as the
// library drives them (header, then the whole picture's memory, then bands of rows) and
// through the thumbnail maker: refused before the picture is allocated, at the default
// limits, with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RowDecoder.h"
#include "android/Plugins.h"
#include "engine/Files.h"
#include "engine/image/Codec.h"
#include "engine/platform/Android.h"
#include "support/CompactPictures.h"
#include "support/PeakGrowth.h"
#include "support/TempDir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Holds refusals to being cheap as well as correct: a measured decode runs inside MeasureInChild,
// and ExpectCheap compares its text, peak memory growth and time with fixed bounds. DecodeRows
// turns its outcome into one string, "decoded" or the decoder's error, so a refusal can be matched
// by its wording. The thumbnail maker answers in text too, through JavaBridge::CallStatic; the
// tests that use it call RegisterThumbnailCreator first, so none leans on another having run. Some
// decodes must succeed, so a limit that refused everything would fail as well.
constexpr double kSeconds = 2.0;  // the sanitizers slow each decode down several times
#else
constexpr double kSeconds = 0.5;
#endif
// In KiB, so 64 MiB. A 16384 x 16384 RGB picture takes 768 MiB and breaks the bound if it is
// allocated and filled; a 4096 x 4096 one takes 48 MiB and fits once, but not twice.
constexpr long kPeakKb = 64 * 1024;

std::string SeedPath(const std::string& name) {
  return std::string(VIEWER_TEST_SOURCE_DIR) + "/fuzz/corpus/picture/" + name;
}

// A missing seed is recorded as a failure without stopping the test: the caller carries on with an
// empty vector, so it has to check the size before it looks at a byte.
std::vector<uint8_t> Seed(const std::string& name) {
  auto bytes = engine::files::ReadAllBytes(SeedPath(name));
  if (!bytes) ADD_FAILURE() << "missing seed " << name;
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// As the tile library does: the header, the picture's memory, then bands of 64 rows (into
// `out`, top row first, when given).
std::string DecodeRows(texplugin::RowDecoder& decoder, const std::vector<uint8_t>& file,
                       engine::image::Image* out = nullptr) {
  int width = 0, height = 0;
  std::string error;
  // Nothing the size of the picture exists yet, so a refusal made here costs none of its memory.
  if (!decoder.Start(file.data(), file.size(), width, height, error)) return error;
  engine::image::Image local;
  engine::image::Image& picture = out ? *out : local;
  // The product is taken in size_t, since width * 3 * height can pass the range of int. The vector
  // zeroes its bytes, so the memory is really touched and shows in the peak growth.
  picture = {width, height, 3, std::vector<uint8_t>(static_cast<size_t>(width) * 3 * static_cast<size_t>(height))};
  std::vector<uint8_t>& pixels = picture.pixels;
  std::vector<uint8_t*> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = pixels.data() + static_cast<size_t>(y) * width * 3;
  if (decoder.NeedsAllRows()) return decoder.ReadRows(rows.data(), height, error) ? "decoded" : error;
  // The pointer moves on with y, so each band writes its own rows, and the last one is cut to what
  // is left: 4097 rows make 64 full bands and one of a single row.
  for (int y = 0; y < height; y += 64)
    if (!decoder.ReadRows(rows.data() + y, height - y < 64 ? height - y : 64, error)) return error;
  return "decoded";
}

// error is a part of the expected text, not all of it; an empty one matches any outcome.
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
    // The second byte of the PNG signature is 'P', while a JPEG has 0xD8 there. The size test
    // keeps an empty seed from being indexed.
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
    // rfind from position 0 can match at the start alone, which makes this a starts-with test: the
    // answer is False, the input path and the reason, parted by bars.
    EXPECT_EQ(cost.text.rfind("False|" + path + "|", 0), 0u) << cost.text;
    ExpectCheap("thumbnail", c, cost);
  }
  EXPECT_EQ(make(SeedPath("held-jpeg-512-8-scans.jpg")), "True|" + SeedPath("held-jpeg-512-8-scans.jpg") + "|1.000000");
}

namespace {

// Squares of 256 pixels in two colours: real content that deflate still packs a thousandfold.
constexpr uint8_t kChecker[2][3] = {{200, 40, 90}, {20, 160, 230}};
// Adding the two square numbers alternates the colours both ways: (300, 10) gives 1 + 0, the
// second colour, and (300, 300) gives 1 + 1, back to the first.
const uint8_t* CheckerAt(size_t x, size_t y) { return kChecker[((x / 256) + (y / 256)) % 2]; }
void Checker(uint32_t y, uint8_t* row, size_t bytes) {
  for (size_t x = 0; x < bytes / 3; ++x) std::memcpy(row + 3 * x, CheckerAt(x, y), 3);
}

bool IsChecker(const engine::image::Image& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (std::memcmp(image.At(x, y), CheckerAt(static_cast<size_t>(x), static_cast<size_t>(y)), 3) != 0) return false;
  return true;
}

// Looks for two separate pieces, because the byte counts between them differ from picture to
// picture. Both carry this picture's own numbers, so a refusal for another reason does not pass.
bool RefusedForItsOutput(const testsupport::CompactPicture& c, const std::string& text) {
  return text.find("a picture of " + std::to_string(c.width) + " x " + std::to_string(c.height) + " decodes to ") !=
             std::string::npos &&
         text.find("allowed for a file of " + std::to_string(c.bytes.size()) + " bytes") != std::string::npos;
}

}  // namespace

TEST(NativeDecoders, ValidFilesThatWouldDecodeToFarMoreThanTheyWeighAreRefusedCheaply) {
  testsupport::TempDir dir;
  native::android::RegisterThumbnailCreator();
  const std::string output = dir / "thumb.jpg";
  for (const auto& c : testsupport::CompactPictures()) {
    const auto format = engine::image::DetectFormat(c.bytes);
    // The empty text switches off the wording check in ExpectCheap; RefusedForItsOutput takes its
    // place.
    const Held expect{c.what, ""};
    if (format != engine::image::FileFormat::Gif) {
      auto cost = testsupport::MeasureInChild([&] {
        auto decoder = format == engine::image::FileFormat::Png ? texplugin::MakePngRowDecoder()
                                                                : texplugin::MakeJpegRowDecoder();
        return DecodeRows(*decoder, c.bytes);
      });
      ExpectCheap("row decoder", expect, cost);
      EXPECT_TRUE(RefusedForItsOutput(c, cost.text)) << cost.text;
    }
    const std::string input = dir / "picture";
    ASSERT_TRUE(engine::files::WriteAllBytes(input, c.bytes));
    auto cost = testsupport::MeasureInChild([&] {
      return std::get<std::string>(engine::android::JavaBridge::CallStatic(
          "co.varnokutils.viewerplugin.ThumbnailCreator", "CreateThumbnail", {input, output, 256, 128, true}));
    });
    ExpectCheap("thumbnail", expect, cost);
    EXPECT_EQ(cost.text.rfind("False|" + input + "|", 0), 0u) << cost.text;
    EXPECT_TRUE(RefusedForItsOutput(c, cost.text)) << cost.text;
  }
}

TEST(NativeDecoders, APictureWithinTheFreeAllowanceDecodesWholeAndOneRowMoreIsRefused) {
  // 4096 x 4096 RGB is the allowance exactly.
  const auto within = testsupport::CompactPng(4096, 4096, 8, 2, false, Checker);
  ASSERT_LT(within.size(), 100u * 1024);
  const Held fits{"checker 4096 x 4096", "equal"};
  auto rows = testsupport::MeasureInChild([&] {
    engine::image::Image picture;
    auto decoder = texplugin::MakePngRowDecoder();
    const std::string outcome = DecodeRows(*decoder, within, &picture);
    // The pixels are compared inside the measured call and the verdict alone comes back as text,
    // which ExpectCheap matches against "equal".
    return outcome != "decoded" ? outcome : IsChecker(picture) ? "equal" : "differs";
  });
  ExpectCheap("row decoder", fits, rows);
  // The allowance is 4096 * 4096 * 3 = 50331648 bytes; one more row adds 4096 * 3 = 12288 and
  // gives the 50343936 that the refusal quotes.
  auto over = texplugin::MakePngRowDecoder();
  EXPECT_NE(DecodeRows(*over, testsupport::CompactPng(4096, 4097, 8, 2, false, Checker))
                .find("PNG: a picture of 4096 x 4097 decodes to 50343936 bytes, more than the 50331648"),
            std::string::npos);
  // libjpeg's coefficients of a progressive picture count: 2 bytes a grey pixel.
  auto jpeg = texplugin::MakeJpegRowDecoder();
  EXPECT_NE(DecodeRows(*jpeg, testsupport::DcOnlyJpeg(3200, 3200)).find("a picture of 3200 x 3200 decodes to 51200000"),
            std::string::npos);
  // At 3 bytes of RGB and 2 of coefficients a pixel, 3200 * 3200 * 5 = 51200000 is over the
  // allowance and 3072 * 3072 * 5 = 47185920 is under it. Without the coefficients both would
  // pass.
  auto jpegFits = texplugin::MakeJpegRowDecoder();
  EXPECT_EQ(DecodeRows(*jpegFits, testsupport::DcOnlyJpeg(3072, 3072)), "decoded");

  // The thumbnail maker decodes it whole and reduces it in place: the picture once.
  native::android::RegisterThumbnailCreator();
  testsupport::TempDir dir;
  const std::string input = dir / "checker.png", output = dir / "thumb.jpg";
  ASSERT_TRUE(engine::files::WriteAllBytes(input, within));
  auto thumb = testsupport::MeasureInChild([&] {
    return std::get<std::string>(engine::android::JavaBridge::CallStatic(
        "co.varnokutils.viewerplugin.ThumbnailCreator", "CreateThumbnail", {input, output, 256, 256, false}));
  });
  ExpectCheap("thumbnail", {"checker 4096 x 4096", "True|"}, thumb);
  // The middle of each square, 16 thumbnail pixels a side.
  auto made = engine::image::DecodeFile(output);
  ASSERT_TRUE(made) << made.error;
  for (int y = 8; y < 256; y += 16)
    for (int x = 8; x < 256; x += 16) {
      // 4096 / 256 = 16 source pixels a side go into each thumbnail pixel, so x = 8 stands for
      // source column 128, the middle of the first square.
      const uint8_t* want = CheckerAt(static_cast<size_t>(x) * 16, static_cast<size_t>(y) * 16);
      // The centres keep clear of blending at the edges of the squares, and 12 steps a channel
      // leave room for what JPEG loses.
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(made.image.At(x, y)[k], want[k], 12) << x << "," << y;
    }
}
