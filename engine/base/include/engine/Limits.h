#pragma once
// Limits on data from outside (portal documents, cached and picked files, pictures, the
// device's own files). Every reader takes its limit from here, so a limit is changed in one
// place. Header-only apart from the device's texture size, so the native texture libraries
// can use it too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::limits {

// Nesting of arrays and objects in any JSON document read from outside. Real documents stay
// below 20; the readers recurse once per level, so this also bounds their stack use.
inline constexpr int kJsonDepth = 64;

// True when `text` nests arrays and objects deeper than `limit` levels. Outside strings every
// bracket is structure, so for any text a JSON parser accepts this is its exact depth; it is
// counted before parsing because copies and destruction of parsed values recurse.
inline bool JsonNestedDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Bytes of offending input an error text may quote.
inline constexpr size_t kErrorExcerptBytes = 40;

// One path component, as the file systems we run on accept it.
inline constexpr size_t kNameBytes = 255;

// A tour link (deep link, magic-code link): browsers keep links far shorter; the query
// parser's work grows with the square of the number of keys.
inline constexpr size_t kLinkBytes = size_t{64} << 10;

// Offline packages: the gallery document's Base64 text. Real ones stay well under a
// megabyte; the reader holds it, its decoded text and the parsed document at once.
inline constexpr int64_t kPackageDocumentBytes = int64_t{64} << 20;

// Pictures. The largest picture the viewer can show is one texture per tile of its largest
// tile layout (a stereo cube strip: 12 columns, 1 row), each at the device's largest
// texture size; and no picture holds more pixels than a 16384 x 16384 one (1 GiB as RGBA).
inline constexpr int kMaxTileCols = 12;
inline constexpr int kMaxTileRows = 1;
inline constexpr uint64_t kPicturePixels = uint64_t{16384} * 16384;
// Until the renderer reports the device's size: the largest any GLES 3 device we know has.
inline constexpr int kDefaultTextureSide = 16384;
// PNG: the largest ancillary chunk (and decompressed text or profile) libpng may allocate,
// and how many ancillary chunks it keeps.
inline constexpr size_t kPngChunkBytes = size_t{8} << 20;
inline constexpr uint32_t kPngChunkCount = 256;
// JPEG: the decoding work of all scans together, in block decodes (each scan decodes the
// blocks of its components, however few bytes it has): at most kJpegScanPasses passes over
// the picture's blocks (real progressive pictures take 5 to 15), but always
// kJpegScanBlocksFloor, so that small pictures may have many scans. Thousands of tiny
// scans over a large picture would otherwise keep a decoder busy for minutes.
inline constexpr int kJpegScanPasses = 64;
inline constexpr uint64_t kJpegScanBlocksFloor = uint64_t{1} << 18;
// Arithmetic coding packs any picture into a few bytes, so its size cannot be weighed
// against the file's: such pictures (which cameras and browsers neither write nor read)
// may have at most this many pixels.
inline constexpr uint64_t kJpegArithmeticPixels = uint64_t{2048} * 2048;
// The working memory libjpeg may take: the coefficients of the largest picture (three
// full-resolution components of 16-bit coefficients) and some to spare.
inline constexpr size_t kJpegMemoryBytes = kPicturePixels * 3 * 2 + (size_t{64} << 20);

// What a decode may allocate for its output (the picture as the decoder holds it, channels
// included; libjpeg's coefficients of a multi-scan JPEG too): the larger of a free allowance
// and so many bytes per byte of the file. Files compressed as hard as their formats allow
// (a flat picture in zlib, LZW or 1-bit-a-block JPEG) would otherwise decode to hundreds of
// megabytes from a few kilobytes; real photos take 3 to 10 output bytes per file byte, real
// panos far less than this, and any picture of at most 48 MiB decodes from any file.
inline constexpr uint64_t kDecodedFreeBytes = uint64_t{48} << 20;
inline constexpr uint64_t kDecodedBytesPerFileByte = 480;

// GIF: how many pixels of the logical screen its first frame may leave uncovered (they
// hold nothing but cost memory as the decoded picture's).
inline constexpr uint64_t kGifBareScreenPixels = uint64_t{8} << 20;

// The picture limits in force: kMaxTileCols and kMaxTileRows times the device's largest
// texture size, and kPicturePixels. Thread-safe.
struct PictureLimits {
  uint64_t maxWidth;
  uint64_t maxHeight;
  uint64_t maxPixels;
};
PictureLimits Pictures();
// The renderer reports the device's largest texture size once it knows it; 0 or less
// goes back to kDefaultTextureSide (also what ResetDeviceTextureSide does, for tests).
void SetDeviceTextureSide(int pixels);
int DeviceTextureSide();
void ResetDeviceTextureSide();
// Empty when a picture of width x height fits the limits, else why not ("... exceeds ...").
std::string CheckPictureSize(uint64_t width, uint64_t height);

// At most kErrorExcerptBytes of `text` for an error message, with "..." when cut (never
// inside a UTF-8 sequence).
std::string Excerpt(std::string_view text);

}  // namespace engine::limits
