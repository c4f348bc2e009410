/*
 * Builds small JPEGs in memory with a hand-written EXIF block and checks what text the EXIF reader
 * returns for a tag. The helpers feed one another: text becomes value bytes, the bytes become
 * directory entries, and JpegWithExif wraps those in a TIFF block, a JPEG segment and the scan
 * data of a fixture picture. Other tests read fixture files by path, covering real values as well
 * as missing tags, blocks and files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "engine/image/Exif.h"

using engine::image::kExifImageDescription;
using engine::image::kExifXPComment;
using engine::image::kExifXPTitle;
using engine::image::ReadExifText;
using engine::image::ReadExifTextFromFile;
using imagetest::ReadFixture;

namespace {

// A JPEG whose EXIF block holds exactly the given IFD0 entries (little-endian TIFF), put
// in front of the scan data of a real small JPEG.
struct Entry {
  uint16_t tag;
  uint16_t type;  // 1 BYTE, 2 ASCII, 3 SHORT
  std::vector<uint8_t> value;
};

// Writes the low 16 bits, low byte first, and drops the rest; Put32 relies on this for its lower
// half and Utf16Le for its code units.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The length field is big-endian, unlike the TIFF data inside, and counts its own two bytes but
// not the marker: a body of 10 bytes gives 00 0C. A body can therefore hold at most 65533 bytes.
std::vector<uint8_t> Segment(uint8_t marker, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out = {0xFF, marker, static_cast<uint8_t>((body.size() + 2) >> 8),
                              static_cast<uint8_t>(body.size() + 2)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> JpegWithExif(const std::vector<Entry>& entries, bool xmpFirst = false) {
  std::vector<uint8_t> tiff = {'I', 'I', 0x2A, 0x00};
  Put32(tiff, 8);
  Put16(tiff, static_cast<uint32_t>(entries.size()));
  // Offsets count from the start of the TIFF header: 8 bytes of header, 2 of entry count, 12 per
  // entry and 4 for the next-directory link. With one entry the outside data starts at 26.
  uint32_t dataOffset = 8 + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  std::vector<uint8_t> data;
  for (const Entry& e : entries) {
    Put16(tiff, e.tag);
    Put16(tiff, e.type);
    // The count field is in units of the type, not bytes, so the two bytes of a SHORT are written
    // as count 1.
    const uint32_t unit = e.type == 3 ? 2 : 1;
    Put32(tiff, static_cast<uint32_t>(e.value.size()) / unit);
    // A value of up to four bytes sits in the entry itself, padded with zeros; a longer one leaves
    // an offset there. The two UTF-16 units of "ok" just fit.
    if (e.value.size() <= 4) {
      std::vector<uint8_t> inline4 = e.value;
      inline4.resize(4, 0);
      tiff.insert(tiff.end(), inline4.begin(), inline4.end());
    } else {
      Put32(tiff, dataOffset + static_cast<uint32_t>(data.size()));
      data.insert(data.end(), e.value.begin(), e.value.end());
      // Keeps the next value on an even offset, as TIFF asks; the padding is not part of the
      // entry's count.
      if (data.size() % 2) data.push_back(0);
    }
  }
  // A next-directory offset of zero ends the chain after IFD0.
  Put32(tiff, 0);
  tiff.insert(tiff.end(), data.begin(), data.end());
  std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
  exif.insert(exif.end(), tiff.begin(), tiff.end());

  std::vector<uint8_t> jpeg = {0xFF, 0xD8};
  if (xmpFirst) {
    // XMP and EXIF share marker 0xE1 and differ only in the identifier that opens the body. The
    // zero is appended as a char because one inside the literal would end the string there.
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + "<x:xmpmeta/>";
    auto segment = Segment(0xE1, std::vector<uint8_t>(xmp.begin(), xmp.end()));
    jpeg.insert(jpeg.end(), segment.begin(), segment.end());
  }
  auto segment = Segment(0xE1, exif);
  jpeg.insert(jpeg.end(), segment.begin(), segment.end());
  auto picture = ReadFixture("small-420.jpg");
  // Skips the fixture's own start-of-image marker, since one was already written in front of the
  // EXIF segment.
  jpeg.insert(jpeg.end(), picture.begin() + 2, picture.end());
  return jpeg;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Utf16Le(const std::u16string& s) {
  std::vector<uint8_t> out;
  // A character beyond U+FFFF goes out as its two surrogates: U+1F6AA becomes 3D D8 AA DE.
  for (char16_t c : s) Put16(out, c);
  return out;
}

}  // namespace

TEST(Exif, ReadsTheWarpListsAndDescriptionOfAPhoneApp) {
  const std::string path = testsupport::FixturePath("images/exif-warps.jpg");
  EXPECT_EQ(ReadExifTextFromFile(path, kExifXPTitle), "$Hallé%P002%90%0$Exit Ω%P001%-90%5%3%1.5%45");
  EXPECT_EQ(ReadExifTextFromFile(path, kExifImageDescription), "$Door%pano-7%90%-10 — Fußweg");
  EXPECT_EQ(ReadExifTextFromFile(path, kExifXPComment), R"({"Warps":[],"InfoSpots":[]})");
}

TEST(Exif, AbsentTagsAndNonTextValuesGiveNothing) {
  const std::string path = testsupport::FixturePath("images/exif-warps.jpg");
  EXPECT_EQ(ReadExifTextFromFile(path, 40093), std::nullopt);  // XPAuthor not written
  EXPECT_EQ(ReadExifTextFromFile(path, 282), std::nullopt);    // XResolution: a rational
  EXPECT_EQ(ReadExifTextFromFile(testsupport::FixturePath("images/small-420.jpg"), kExifImageDescription),
            std::nullopt);  // no EXIF block
  EXPECT_EQ(ReadExifTextFromFile(testsupport::FixturePath("images/rgb-2x2.png"), kExifXPTitle), std::nullopt);
  EXPECT_EQ(ReadExifTextFromFile(testsupport::FixturePath("images/no-such-file.jpg"), kExifXPTitle), std::nullopt);
  EXPECT_EQ(ReadExifText(std::vector<uint8_t>{}, kExifXPTitle), std::nullopt);
  auto shortTag = JpegWithExif({{274, 3, {1, 0}}});  // Orientation: a SHORT
  EXPECT_EQ(ReadExifText(shortTag, 274), std::nullopt);
}

TEST(Exif, ConvertsValueBytesToUtf8Text) {
  struct Case {
    const char* what;
    Entry entry;
    std::string expected;
  };
  // Cases with zeros in the middle pass an explicit length, or the string would end at the first
  // zero. "\xFF" and "b" are separate literals because b would otherwise be read as another hex
  // digit.
  const Case cases[] = {
      {"ASCII stops at the first zero byte", {270, 2, Bytes(std::string("abc\0def\0", 8))}, "abc"},
      {"ASCII bytes are taken as UTF-8", {270, 2, Bytes("Fu\xC3\x9F" "weg")}, "Fußweg"},
      {"invalid UTF-8 becomes U+FFFD", {270, 2, Bytes("a\xFF" "b")}, "a\xEF\xBF\xBD" "b"},
      {"empty ASCII value", {270, 2, {0}}, ""},
      {"UTF-16 with surrogate pair, trailing zeros removed",
       {kExifXPTitle, 1, Utf16Le(u"$Hi%\U0001F6AA\0\0")},
       "$Hi%\xF0\x9F\x9A\xAA"},
      {"a zero character inside the text is kept",
       {kExifXPComment, 1, Utf16Le(std::u16string(u"a\0b\0", 4))},
       std::string("a\0b", 3)},
      {"lone surrogate becomes U+FFFD", {kExifXPTitle, 1, Utf16Le(u"x\xD800y")}, "x\xEF\xBF\xBDy"},
      {"short value stored inline", {kExifXPTitle, 1, Utf16Le(u"ok")}, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result is an optional, so the empty ASCII case demands a present, empty string, not
    // nullopt.
    EXPECT_EQ(ReadExifText(JpegWithExif({c.entry}), c.entry.tag), c.expected);
  }
}

TEST(Exif, FindsTheExifBlockBehindAnXmpBlock) {
  auto jpeg = JpegWithExif({{kExifXPTitle, 1, Utf16Le(u"$A%B%1%2")}}, /*xmpFirst=*/true);
  EXPECT_EQ(ReadExifText(jpeg, kExifXPTitle), "$A%B%1%2");
}
