/*
 * Decodes fixture pictures and byte sequences built here, and compares size, channels and pixels
 * with reference data or with values written out in the tests. Input that cannot be decoded must
 * give a false result with an error text and no pixels. The builders in the second half assemble
 * small PNG, JPEG and GIF files that declare sizes of the test's choosing, so that a refusal based
 * on the header can be told from a failure on the data. The encoders are checked by feeding their
 * output back to the decoders.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Guarded.h"
#include "ImageFixtures.h"
#include "engine/Limits.h"
#include "engine/image/Codec.h"
#include "engine/image/FileHolds.h"

using engine::image::Decode;
using engine::image::DecodeFile;
using engine::image::DecodeGifFirstFrame;
using engine::image::DecodeJpeg;
using engine::image::DecodePng;
using engine::image::DecodeResult;
using engine::image::DetectFormat;
using engine::image::FileFormat;
using engine::image::Image;
using imagetest::ReadFixture;
using imagetest::ReadSamples;

namespace {

// Widens the bytes to int, so that they compare directly with the reference samples and a failed
// check prints numbers, not characters. The vector has 3 or 4 entries, following the image's
// channel count.
std::vector<int> PixelAt(const Image& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return std::vector<int>(p, p + image.channels);
}

// Every reference sample equals the decoded pixel.
void ExpectMatchesSamples(const Image& image, const std::string& samplesFile) {
  auto samples = ReadSamples(samplesFile, image.channels);
  // Without this floor an empty or cut sample file would pass with no mismatches at all.
  ASSERT_GT(samples.size(), 1000u);
  int mismatches = 0;
  for (const auto& s : samples) {
    // The counter goes up only for a differing pixel, since && skips the right side otherwise. All
    // differences are counted, but only the first five are printed.
    if (PixelAt(image, s.x, s.y) != s.channels && ++mismatches <= 5) {
      ADD_FAILURE() << samplesFile << " differs at " << s.x << "," << s.y;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(JpegDecode, MatchesAnIndependentDecodeOfTheSamplePano) {
  DecodeResult result = DecodeJpeg(ReadFixture("forest.jpg"));
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.image.width, 1024);
  EXPECT_EQ(result.image.height, 512);
  EXPECT_EQ(result.image.channels, 3);
  ExpectMatchesSamples(result.image, "forest.jpg.samples");
}

TEST(JpegDecode, ChromaSubsampledPictureEqualsReferenceEverywhere) {
  auto reference = ReadFixture("small-420.rgb");
  DecodeResult rgb = DecodeJpeg(ReadFixture("small-420.jpg"), 3);
  ASSERT_TRUE(rgb) << rgb.error;
  // The reference is bare RGB without a header, so its length has to be exactly three bytes per
  // pixel.
  ASSERT_EQ(rgb.image.width * rgb.image.height * 3, static_cast<int>(reference.size()));
  EXPECT_EQ(rgb.image.pixels, reference);

  DecodeResult rgba = DecodeJpeg(ReadFixture("small-420.jpg"), 4);
  ASSERT_TRUE(rgba) << rgba.error;
  ASSERT_EQ(rgba.image.channels, 4);
  // The same reference serves for four channels: pixel i starts at byte 4 * i in the result and at
  // 3 * i in the reference. JPEG carries no alpha, so the fourth byte must be opaque.
  for (size_t i = 0, n = reference.size() / 3; i < n; ++i) {
    ASSERT_EQ(rgba.image.pixels[4 * i + 0], reference[3 * i + 0]);
    ASSERT_EQ(rgba.image.pixels[4 * i + 1], reference[3 * i + 1]);
    ASSERT_EQ(rgba.image.pixels[4 * i + 2], reference[3 * i + 2]);
    ASSERT_EQ(rgba.image.pixels[4 * i + 3], 255);
  }
}

TEST(JpegDecode, GreyPictureBecomesRgb) {
  DecodeResult result = DecodeJpeg(ReadFixture("exif-warps.jpg"));
  ASSERT_TRUE(result) << result.error;
  ASSERT_EQ(result.image.channels, 3);
  const uint8_t* p = result.image.At(8, 8);
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
  EXPECT_GT(p[0], 100);  // ImageMagick's "gray" is 190
}

TEST(PngDecode, MatchesAnIndependentDecodeOfTheSamplePano) {
  DecodeResult result = DecodePng(ReadFixture("mars.png"));
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.image.width, 2048);
  EXPECT_EQ(result.image.height, 1024);
  ASSERT_EQ(result.image.channels, 4);
  ExpectMatchesSamples(result.image, "mars.png.samples");
}

TEST(PngDecode, ColourTypesGiveRgbOrRgbaWithExactValues) {
  struct Case {
    const char* file;
    int width, height, channels;
    std::vector<uint8_t> pixels;  // top row first
  };
  // Grey is spread over three equal channels, and 16-bit samples come out as one byte each: the 2
  // x 1 picture has 2 * 3 = 6 bytes. The palette picture has transparent entries, which is why it
  // gives four channels where the grey one gives three.
  const Case cases[] = {
      {"rgb-2x2.png", 2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
      {"rgba-2x2.png", 2, 2, 4, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 16, 32, 48, 64}},
      {"grey-3x1.png", 3, 1, 3, {0, 0, 0, 200, 200, 200, 100, 100, 100}},
      {"rgb16-2x1.png", 2, 1, 3, {0x12, 0x80, 0xfe, 0x01, 0x00, 0xff}},
      {"palette-4x1.png", 4, 1, 4, {255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DecodeResult result = DecodePng(ReadFixture(c.file));
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.image.width, c.width);
    EXPECT_EQ(result.image.height, c.height);
    EXPECT_EQ(result.image.channels, c.channels);
    EXPECT_EQ(result.image.pixels, c.pixels);
  }
}

TEST(PngDecode, InterlacedPictureIsReassembled) {
  DecodeResult result = DecodePng(ReadFixture("interlaced-9x9.png"));
  ASSERT_TRUE(result) << result.error;
  ASSERT_EQ(result.image.width, 9);
  ASSERT_EQ(result.image.height, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      // The colour encodes the position, so a pixel put in the wrong place shows up at once. The
      // largest value is 28 * 8 = 224, which still fits in a byte. Nine is one more than the 8 x 8
      // pattern of PNG interlacing, so the partly filled pattern at the edge is covered too.
      ASSERT_EQ(PixelAt(result.image, x, y), (std::vector<int>{28 * x, 28 * y, 100})) << x << "," << y;
    }
  }
}

TEST(GifDecode, GivesTheFirstFrameWithTransparency) {
  DecodeResult result = DecodeGifFirstFrame(ReadFixture("two-frames.gif"));
  ASSERT_TRUE(result) << result.error;
  ASSERT_EQ(result.image.width, 4);
  ASSERT_EQ(result.image.height, 10);
  ASSERT_EQ(result.image.channels, 4);
  // Interlaced rows arrive out of order; every row must still read red, green, blue, clear.
  for (int y = 0; y < 10; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(PixelAt(result.image, 0, y), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(result.image, 1, y), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(result.image, 2, y), (std::vector<int>{0, 0, 255, 255}));
    // Only the alpha of the transparent pixel is checked; its colour is left open.
    EXPECT_EQ(PixelAt(result.image, 3, y)[3], 0);
  }
}

TEST(GifDecode, FrameIsPlacedOnTheLogicalScreen) {
  DecodeResult result = DecodeGifFirstFrame(ReadFixture("offset-frame.gif"));
  ASSERT_TRUE(result) << result.error;
  ASSERT_EQ(result.image.width, 6);
  ASSERT_EQ(result.image.height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // The frame is 2 x 2 at position (3, 1) on a 6 x 4 screen. The picture takes the size of the
      // screen, and what the frame does not cover must be transparent black.
      const bool inFrame = x >= 3 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(PixelAt(result.image, x, y), inFrame ? (std::vector<int>{255, 255, 255, 255}) : (std::vector<int>{0, 0, 0, 0}))
          << x << "," << y;
    }
  }
}

TEST(Decode, ChoosesTheDecoderBySignatureNotName) {
  EXPECT_EQ(DetectFormat(ReadFixture("forest.jpg")), FileFormat::Jpeg);
  EXPECT_EQ(DetectFormat(ReadFixture("rgb-2x2.png")), FileFormat::Png);
  EXPECT_EQ(DetectFormat(ReadFixture("two-frames.gif")), FileFormat::Gif);

  DecodeResult jpeg = Decode(ReadFixture("small-420.jpg"));
  ASSERT_TRUE(jpeg) << jpeg.error;
  EXPECT_EQ(jpeg.image.channels, 3);
  DecodeResult png = Decode(ReadFixture("rgba-2x2.png"));
  ASSERT_TRUE(png) << png.error;
  EXPECT_EQ(png.image.channels, 4);
  DecodeResult gif = Decode(ReadFixture("two-frames.gif"));
  ASSERT_TRUE(gif) << gif.error;
  EXPECT_EQ(gif.image.width, 4);

  testsupport::TempDir dir;
  auto bytes = ReadFixture("rgb-2x2.png");
  // Stores PNG bytes under a JPEG name, so the decode below succeeds only if the content decides.
  ASSERT_TRUE(engine::files::WriteAllBytes(dir / "looks-like.jpg", bytes));
  DecodeResult fromFile = DecodeFile(dir / "looks-like.jpg");
  ASSERT_TRUE(fromFile) << fromFile.error;
  EXPECT_EQ(fromFile.image.width, 2);
}

TEST(Decode, BrokenFilesGiveAnErrorAndNoPicture) {
  auto forest = ReadFixture("forest.jpg");
  auto mars = ReadFixture("mars.png");
  auto gif = ReadFixture("two-frames.gif");
  auto png = ReadFixture("rgb-2x2.png");
  // A flipped bit inside the IDAT data fails its CRC.
  auto badCrc = png;
  const std::string idat = "IDAT";
  auto at = std::search(badCrc.begin(), badCrc.end(), idat.begin(), idat.end());
  // Has to come before the write below, which would otherwise go past the end of the vector if the
  // chunk were not found.
  ASSERT_NE(at, badCrc.end());
  // The iterator stands on the "I" of the type: at[4] is the first data byte and at[6] the third.
  // The stored CRC is left as it was and no longer matches.
  at[6] ^= 0x01;
  std::vector<uint8_t> jpegSignatureOnly = {0xFF, 0xD8, 0xFF, 0xE0, 'n', 'o', 'i', 's', 'e'};
  const std::string text = "not a picture at all";

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", std::vector<uint8_t>(text.begin(), text.end())},
      {"half a JPEG", std::vector<uint8_t>(forest.begin(), forest.begin() + forest.size() / 2)},
      {"JPEG signature and noise", jpegSignatureOnly},
      {"truncated PNG", std::vector<uint8_t>(mars.begin(), mars.begin() + 4000)},
      {"PNG with a bad CRC", badCrc},
      {"GIF header only", std::vector<uint8_t>(gif.begin(), gif.begin() + 6)},
      {"truncated GIF", std::vector<uint8_t>(gif.begin(), gif.begin() + gif.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeResult result = Decode(c.bytes);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
    // Holds for the half files as well: rows decoded before the data ran out are not handed back
    // as a partial picture.
    EXPECT_TRUE(result.image.Empty());
    EXPECT_TRUE(result.image.pixels.empty());
  }
  // These calls skip the choice by signature, so each decoder has to reject a foreign format
  // itself.
  EXPECT_FALSE(DecodeJpeg(png).ok());
  EXPECT_FALSE(DecodePng(forest).ok());
  EXPECT_FALSE(DecodeGifFirstFrame(png).ok());
  DecodeResult missing = DecodeFile(testsupport::FixturePath("images/no-such-file.jpg"));
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("cannot read"), std::string::npos);
}

TEST(Encode, PngRoundTripIsExactForRgbAndRgba) {
  for (int channels : {3, 4}) {
    SCOPED_TRACE(channels);
    Image image = Image::Make(5, 3, channels);
    // Gives neighbouring bytes different values: 11, 48, 85 and so on, wrapping at 256 (i = 7
    // gives 270, stored as 14). As 37 is odd, no value repeats within 256 bytes, and the larger
    // buffer has just 5 * 3 * 4 = 60, so a shifted row or swapped channel cannot go unnoticed.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    auto encoded = engine::image::EncodePng(image);
    ASSERT_TRUE(encoded) << encoded.error;
    DecodeResult decoded = DecodePng(encoded.bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.image.channels, channels);
    EXPECT_EQ(decoded.image.width, 5);
    EXPECT_EQ(decoded.image.pixels, image.pixels);
  }
}

TEST(Encode, JpegRoundTripStaysClose) {
  DecodeResult source = DecodeJpeg(ReadFixture("forest.jpg"));
  ASSERT_TRUE(source) << source.error;
  auto encoded = engine::image::EncodeJpeg(source.image, 90);
  ASSERT_TRUE(encoded) << encoded.error;
  EXPECT_EQ(DetectFormat(encoded.bytes), FileFormat::Jpeg);
  DecodeResult again = DecodeJpeg(encoded.bytes);
  ASSERT_TRUE(again) << again.error;
  ASSERT_EQ(again.image.pixels.size(), source.image.pixels.size());
  long total = 0;
  // The bytes are promoted to int before the subtraction, so a negative difference is kept and abs
  // sees its true size.
  for (size_t i = 0; i < source.image.pixels.size(); ++i) total += std::abs(again.image.pixels[i] - source.image.pixels[i]);
  // JPEG is lossy, so the limit is on the mean: fewer than 4 steps out of 255 per channel value,
  // over the whole picture.
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(source.image.pixels.size()), 4.0);
}

TEST(Encode, InvalidImagesAreRefusedAndFilesAreWritten) {
  // The fields promise 4 * 4 * 3 = 48 bytes while the buffer is empty. An encoder that trusted the
  // fields would read past the buffer.
  Image broken;
  broken.width = 4;
  broken.height = 4;
  broken.channels = 3;  // no pixels
  EXPECT_FALSE(engine::image::EncodePng(broken).ok());
  EXPECT_FALSE(engine::image::EncodeJpeg(broken).ok());
  EXPECT_FALSE(engine::image::EncodeJpeg(Image::Make(2, 2, 3), 0).ok());

  testsupport::TempDir dir;
  Image image = Image::Make(3, 2, 4);
  // Marks the last pixel of the 3 x 2 picture, away from the centre, so a flipped or mirrored file
  // would not compare equal.
  image.At(2, 1)[0] = 200;
  image.At(2, 1)[3] = 255;
  // The write functions return an error text, and an empty string means success.
  ASSERT_EQ(engine::image::WritePngFile(dir / "shot.png", image), "");
  DecodeResult png = DecodeFile(dir / "shot.png");
  ASSERT_TRUE(png) << png.error;
  EXPECT_EQ(png.image.pixels, image.pixels);
  ASSERT_EQ(engine::image::WriteJpegFile(dir / "shot.jpg", Image::Make(8, 8, 3)), "");
  EXPECT_TRUE(DecodeFile(dir / "shot.jpg").ok());
  EXPECT_NE(engine::image::WritePngFile(dir / "missing-folder/shot.png", image), "");
}

// ---- hostile files: sizes are checked from the header, before any pixel buffer ----

namespace {

// Computes the checksum PNG requires at the end of a chunk, so that the chunks built here are not
// refused merely for a wrong CRC. The register starts with all bits set and is inverted at the
// end, as the format lays down.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero when it is not, so the
    // polynomial is mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores integers with the high byte first: 13 becomes 00 00 00 0D.
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length is a separate argument, not data.size(), so a caller can declare a size that differs
// from the data. The CRC covers type and data but not the length field. The type needs at least
// four characters, as exactly four are read.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data, uint32_t length) {
  PutBe32(png, length);
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBe32(png, Crc32(typed.data(), typed.size()));
}

// A PNG signature and IHDR of the given size, then `rest`.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  // Eight bits per sample, colour type RGB, then the standard compression and filter methods and
  // no interlacing. With the two sizes this makes 4 + 4 + 5 = 13 bytes, and the whole header takes
  // 8 + 4 + 4 + 13 + 4 = 33.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  PutChunk(png, "IHDR", ihdr, 13);
  return png;
}

// An 8 x 8 JPEG whose frame header is rewritten to declare width x height.
std::vector<uint8_t> JpegDeclaring(int width, int height) {
  auto encoded = engine::image::EncodeJpeg(Image::Make(8, 8, 3), 80);
  std::vector<uint8_t> jpeg = encoded.bytes;
  // Starts behind the two-byte start marker and goes from segment to segment. A segment's length
  // counts its own two bytes but not the two of the marker, so a length of 16 moves i on by 18.
  // The bound keeps the highest index used, i + 8, inside the file.
  for (size_t i = 2; i + 9 < jpeg.size();) {
    const uint8_t marker = jpeg[i + 1];
    const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
    // These markers open a baseline or a progressive frame header. Marker, length and precision
    // take the first five bytes, so the height sits at i + 5 and the width at i + 7, high byte
    // first: 65000 is written as FD E8. The compressed data still describes 8 x 8 pixels.
    if (marker == 0xC0 || marker == 0xC2) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return jpeg;
    }
    i += 2 + length;
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// A GIF with a screen of sw x sh and one fw x fh frame whose data is a single pixel.
std::vector<uint8_t> Gif(int sw, int sh, int fw, int fh) {
  // GIF stores sizes with the low byte first, and they must fit in 16 bits. The pixel data stays
  // the same whatever sizes are passed, so the file remains tiny even when it declares 65535 x
  // 65535.
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(sw), static_cast<uint8_t>(sw >> 8),
                            static_cast<uint8_t>(sh), static_cast<uint8_t>(sh >> 8), 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                            0x2C, 0, 0, 0, 0, static_cast<uint8_t>(fw), static_cast<uint8_t>(fw >> 8),
                            static_cast<uint8_t>(fh), static_cast<uint8_t>(fh >> 8), 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  return g;
}

// Returns the highest resident size the process has reached so far, which does not fall when
// memory is freed. Linux reports it in KiB.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Restores the device's texture side in the destructor, so the setting does not leak into later
// tests even when a failed ASSERT leaves the test early.
struct TextureSide {
  explicit TextureSide(int side) { engine::limits::SetDeviceTextureSide(side); }
  ~TextureSide() { engine::limits::ResetDeviceTextureSide(); }
};

}  // namespace

TEST(HostileFiles, HugeDeclaredSizesFailFromTheHeader) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // libpng words its own refusal of the header
  } cases[] = {
      {"JPEG 65000 x 65000", JpegDeclaring(65000, 65000), "exceeds"},
      {"JPEG 65000 x 1", JpegDeclaring(65000, 1), nullptr},  // within the limits: fails on its data
      {"PNG 65535 x 65535", [] {
         auto png = PngHeader(65535, 65535);
         PutChunk(png, "IEND", {}, 0);
         return png;
       }(), "IHDR"},
      {"PNG 2^31-1 wide", PngHeader(0x7FFFFFFF, 1), "IHDR"},
      {"GIF screen 65535 x 65535 around a 1 x 1 frame", Gif(65535, 65535, 1, 1), "exceeds"},
      {"GIF frame 65535 x 65535", Gif(0, 0, 65535, 65535), "exceeds"},
  };
  for (auto& c : cases) {
    // With files this small, a large buffer could only come from the declared size. A screen of
    // 65535 x 65535 at four bytes per pixel would need about 17 GB.
    ASSERT_LT(c.bytes.size(), 1024u) << c.what;
    DecodeResult r = Decode(c.bytes);
    EXPECT_FALSE(r) << c.what;
    EXPECT_TRUE(r.image.pixels.empty()) << c.what;
    // A null text means that the decode must fail but the wording is left open.
    if (c.error) {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
  }
  EXPECT_FALSE(DecodeJpeg(JpegDeclaring(65000, 65000), 4));
  // Control case: the same builder with a 1 x 1 size decodes, so the GIF refusals above come from
  // the sizes and not from malformed bytes.
  EXPECT_TRUE(Decode(Gif(1, 1, 1, 1))) << Decode(Gif(1, 1, 1, 1)).error;
}

TEST(HostileFiles, ThePictureLimitFollowsTheDevicesTextureSizeAndTileLayout) {
  // With a side of 256 the widest picture is 12 * 256 = 3072 and the tallest 256. The cases sit on
  // the limit and one pixel beyond it: 3072 passes and 3073 fails, while 257 rows are too many
  // even at a width of 8.
  TextureSide side(256);
  // 12 tiles side by side at most, one row.
  auto wide = DecodeJpeg(engine::image::EncodeJpeg(Image::Make(3072, 256, 3), 50).bytes);
  EXPECT_TRUE(wide) << wide.error;
  auto tall = DecodeJpeg(engine::image::EncodeJpeg(Image::Make(8, 257, 3), 50).bytes);
  EXPECT_FALSE(tall);
  EXPECT_NE(tall.error.find("3072 x 256"), std::string::npos) << tall.error;
  auto png = DecodePng(engine::image::EncodePng(Image::Make(3073, 1, 4)).bytes);
  EXPECT_FALSE(png);
  EXPECT_TRUE(DecodePng(engine::image::EncodePng(Image::Make(3072, 1, 4)).bytes));
  EXPECT_FALSE(engine::limits::CheckPictureSize(16384, 16384).empty());
}

TEST(HostileFiles, PngChunksDeclaringGigabytesAreRefused) {
  // The types cover a colour profile, compressed text, an unknown type and image data, which a
  // reader may treat differently. The declared length is 15 below the format's maximum of 2^31 -
  // 1, so the length field as such is still legal.
  for (const char* type : {"iCCP", "zTXt", "zzZz", "IDAT"}) {
    auto png = PngHeader(1, 1);
    // Declares 2 GB; a few bytes follow.
    PutBe32(png, 0x7FFFFFF0u);
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), 64, 'x');
    DecodeResult r = DecodePng(png);
    EXPECT_FALSE(r) << type;
    EXPECT_FALSE(r.error.empty()) << type;
  }
}

TEST(HostileFiles, ALyingTextChunkIsRefusedAtItsHeader) {
  // 44 bytes: signature, IHDR of 1 x 1, a tEXt chunk that claims 2 GB and holds 3 bytes.
  auto png = PngHeader(1, 1);
  PutBe32(png, 0x7FFFFFF0u);
  png.insert(png.end(), {'t', 'E', 'X', 't', 'a', 0, 'b'});
  // 33 bytes of signature and IHDR, 4 of length, 4 of type and 3 of data.
  ASSERT_EQ(png.size(), 44u);
  // The process's peak memory may not grow by the chunk's claim (libpng used to read the
  // chunk into 2 GB of its own). A peak set earlier could hide a regression, never fake one.
  const long peakBefore = PeakResidentKb();
  DecodeResult r = DecodePng(png);
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.error.empty());
  // 256 MiB is an eighth of the claimed 2 GB: enough room for a decoder's ordinary needs, yet far
  // below what reading the claimed size into memory would take.
  EXPECT_LT(PeakResidentKb() - peakBefore, 256 * 1024) << "KiB more at the peak";
}

TEST(HostileFiles, AJpegsScansAreLimitedByTheirWorkNotTheirCount) {
  // 631 scans over a single block are little work (the scans over a large picture are
  // refused in HeldDataTest).
  auto many = DecodeJpeg(ReadFixture("progressive-631-scans.jpg"));
  ASSERT_TRUE(many) << many.error;
  EXPECT_EQ(many.image.width, 8);
  auto few = DecodeJpeg(ReadFixture("progressive-64-scans.jpg"), 4);
  ASSERT_TRUE(few) << few.error;
  EXPECT_EQ(few.image.width, 8);
  // The source has no alpha, so asking for four channels must fill it with 255.
  EXPECT_EQ(few.image.At(7, 0)[3], 255);
  // The grey ramp the file was made from (quality 100): 0, 30, ..., 210 across each row.
  EXPECT_NEAR(few.image.At(7, 3)[0], 210, 3);
  // The work allowed grows with the picture, from a floor that lets small ones have many scans.
  using engine::image::holds::JpegScanBlocksAllowed;
  // A single block gets the floor; for 2^20 blocks the allowance is the number of passes times the
  // blocks. The casts make the compiler do that shift in 64 bits.
  EXPECT_EQ(JpegScanBlocksAllowed(1), engine::limits::kJpegScanBlocksFloor);
  EXPECT_EQ(JpegScanBlocksAllowed(uint64_t{1} << 20), uint64_t{engine::limits::kJpegScanPasses} << 20);
}

TEST(HostileFiles, NoExceptionLeavesADecoder) {
  // Guarded runs the callable and turns an exception into a failed result whose error starts with
  // the given name. Running out of memory gets a fixed wording, while other standard exceptions
  // contribute their own what() text, as the second call shows.
  auto failed = engine::image::detail::Guarded("X decode", []() -> DecodeResult { throw std::bad_alloc(); });
  EXPECT_EQ(failed.error, "X decode: out of memory");
  EXPECT_TRUE(failed.image.pixels.empty());
  auto other = engine::image::detail::Guarded("X decode", []() -> DecodeResult { throw std::length_error("vector"); });
  EXPECT_EQ(other.error, "X decode: vector");
}
