#pragma once
// What a picture file can really hold, read from its bytes before a decoder sizes its
// buffers. A decoder allocates the whole declared picture (and libjpeg the coefficients of
// every block of a progressive one) as it starts, so a few hundred bytes declaring
// 16384 x 16384 would cost gigabytes before the missing data is noticed. These checks
// refuse a file whose data is too short for the picture it declares, even at its format's
// greatest possible compression, and a progressive JPEG whose scans would take more
// decoding work than engine::limits allows; and a valid file that would still decode to far
// more than it weighs (CheckDecodedBytes). A file they cannot make sense of is left to
// the decoder, which refuses it itself. Header-only and pure, so that the native texture
// libraries, which link nothing of the engine, use the same rules.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "engine/Limits.h"

namespace engine::image::holds {

namespace detail {

inline uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
inline uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
inline uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

}  // namespace detail

// ---- Output ----

// The most a decode of a file of `fileBytes` may allocate for its output: the free
// allowance, or so many bytes per byte of the file, whichever is larger.
inline uint64_t DecodedBytesAllowed(uint64_t fileBytes) {
  const uint64_t perByte = fileBytes * limits::kDecodedBytesPerFileByte;
  return perByte > limits::kDecodedFreeBytes ? perByte : limits::kDecodedFreeBytes;
}

// Empty when decoding a picture of width x height from a file of `fileBytes` into
// `decodedBytes` (the output as the decoder allocates it, channels included) stays within
// DecodedBytesAllowed, else why not. Called once the header is read, before the output is
// allocated.
inline std::string CheckDecodedBytes(uint64_t width, uint64_t height, uint64_t decodedBytes, uint64_t fileBytes) {
  const uint64_t allowed = DecodedBytesAllowed(fileBytes);
  if (decodedBytes <= allowed) return {};
  return "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " decodes to " +
         std::to_string(decodedBytes) + " bytes, more than the " + std::to_string(allowed) +
         " allowed for a file of " + std::to_string(fileBytes) + " bytes";
}

// ---- JPEG ----

// What the walk of CheckJpeg learnt of the frame that its decode will cost.
struct JpegFrame {
  // libjpeg keeps the whole picture's coefficients (64 16-bit values a block, each
  // component's blocks rounded up to its sampling factors) when the file has more than one
  // scan: progressive, or a first scan without every component. 0 otherwise.
  uint64_t coefficientBytes = 0;
};

struct JpegScanWork {
  uint64_t blocks = 0;  // blocks decoded by all scans together (each scan: its components' blocks)
  uint64_t allowed = 0;
  int scans = 0;
};

// The most block decodes the scans of a picture of `pictureBlocks` blocks may take.
inline uint64_t JpegScanBlocksAllowed(uint64_t pictureBlocks) {
  const uint64_t passes = pictureBlocks * static_cast<uint64_t>(limits::kJpegScanPasses);
  return passes > limits::kJpegScanBlocksFloor ? passes : limits::kJpegScanBlocksFloor;
}

inline std::string JpegScanWorkError(const JpegScanWork& work) {
  return "its first " + std::to_string(work.scans) + " scans decode " + std::to_string(work.blocks) +
         " blocks, more than the " + std::to_string(work.allowed) + " allowed for the picture";
}

// Empty when the JPEG in `bytes` can hold the picture its frame declares and its scans stay
// within the work limit, else why not. Checks (Huffman coding):
// - every scan's entropy-coded data is at least as long as its blocks need at the least:
//   2 bits a block in a sequential scan (a DC difference and an end of block), 1 bit in a
//   progressive DC scan, 1 bit per 32767 blocks in an AC scan (end-of-band runs);
// - every component's DC coefficients are coded by some scan before the end of the image,
//   and the file reaches that end;
// - the blocks of all scans together stay within JpegScanBlocksAllowed.
// Arithmetic coding packs any picture into a few bytes, so its size cannot be checked
// against the file: such a picture may have at most kJpegArithmeticPixels.
// When the file passes, `frame` (if given) tells what the decode will hold besides its output.
inline std::string CheckJpeg(std::span<const uint8_t> bytes, JpegFrame* frame = nullptr) {
  using detail::Be16;
  using detail::CeilDiv;
  const uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return {};

  struct Component {
    int id = 0, h = 1, v = 1;
    uint64_t blocksWide = 0, blocksHigh = 0;  // ceil(component width / 8), ceil(component height / 8)
    uint64_t blocks = 0;                      // non-interleaved: blocksWide x blocksHigh
    bool dc = false;
  };
  Component comps[10];  // libjpeg's most
  int compCount = 0;
  bool haveFrame = false, progressive = false, arithmetic = false;
  int firstScanComponents = 0;
  uint64_t width = 0, height = 0, mcus = 0, pictureBlocks = 0;
  int hMax = 1, vMax = 1;
  JpegScanWork work;
  // Before the frame, a file this walk cannot follow is left to libjpeg, which refuses it
  // before it allocates anything. After it, libjpeg would allocate the picture first and
  // fail later: such a file is refused here.
  auto broken = [&] { return haveFrame ? std::string("the file ends or breaks off before the picture does") : std::string(); };

  size_t i = 2;
  for (;;) {
    // The next marker, as libjpeg finds it: other bytes, and 0xFF 0x00, are skipped (with
    // a warning); fill bytes 0xFF may precede it.
    uint8_t marker = 0;
    while (marker == 0) {
      while (i < n && p[i] != 0xFF) ++i;
      while (i < n && p[i] == 0xFF) ++i;
      if (i >= n) return broken();
      marker = p[i++];
    }
    if (marker == 0xD9) break;                                           // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (i + 2 > n) return broken();
    const size_t length = Be16(p + i);
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (length < 2) {
      // libjpeg skips application data and comments by their length, which may be less
      // than its own two bytes; any other segment of that length is an error.
      if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
        i += 2;
        continue;
      }
      return broken();
    }
    if (i + length > n) return broken();
    const uint8_t* seg = p + i + 2;
    const size_t segLength = length - 2;
    i += length;

    if (sof) {
      if (haveFrame || segLength < 6) return broken();
      // Lossless, hierarchical and 12-bit pictures are not decoded at all: libjpeg says so.
      if (marker == 0xC3 || (marker >= 0xC5 && marker <= 0xC7) || marker >= 0xCB || seg[0] != 8) return {};
      height = Be16(seg + 1);
      width = Be16(seg + 3);
      compCount = seg[5];
      if (width == 0 || height == 0 || compCount < 1 || compCount > 10 || segLength < 6 + 3u * compCount) return {};
      progressive = marker == 0xC2 || marker == 0xCA;
      arithmetic = marker >= 0xC9;
      for (int c = 0; c < compCount; ++c) {
        comps[c].id = seg[6 + 3 * c];
        comps[c].h = seg[7 + 3 * c] >> 4;
        comps[c].v = seg[7 + 3 * c] & 15;
        if (comps[c].h < 1 || comps[c].h > 4 || comps[c].v < 1 || comps[c].v > 4) return {};
        hMax = comps[c].h > hMax ? comps[c].h : hMax;
        vMax = comps[c].v > vMax ? comps[c].v : vMax;
      }
      mcus = CeilDiv(width, 8u * hMax) * CeilDiv(height, 8u * vMax);
      for (int c = 0; c < compCount; ++c) {
        comps[c].blocksWide = CeilDiv(CeilDiv(width * comps[c].h, hMax), 8);
        comps[c].blocksHigh = CeilDiv(CeilDiv(height * comps[c].v, vMax), 8);
        comps[c].blocks = comps[c].blocksWide * comps[c].blocksHigh;
        pictureBlocks += comps[c].blocks;
      }
      haveFrame = true;
      if (arithmetic && width * height > limits::kJpegArithmeticPixels)
        return "an arithmetic-coded picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " is larger than " + std::to_string(limits::kJpegArithmeticPixels) + " pixels";
      work.allowed = JpegScanBlocksAllowed(pictureBlocks);
      continue;
    }
    if (marker != 0xDA) continue;
    // A scan: its header, then entropy-coded data up to the next marker.
    if (!haveFrame || segLength < 1) return broken();
    const int inScan = seg[0];
    if (inScan < 1 || inScan > 4 || segLength < 4 + 2u * inScan) return broken();
    const int ss = seg[1 + 2 * inScan];
    if (firstScanComponents == 0) firstScanComponents = inScan;
    uint64_t blocks = 0;
    for (int k = 0; k < inScan; ++k) {
      int c = 0;
      while (c < compCount && comps[c].id != seg[1 + 2 * k]) ++c;
      if (c == compCount) return broken();
      if (inScan == 1) blocks += comps[c].blocks;
      else blocks += mcus * static_cast<uint64_t>(comps[c].h * comps[c].v);
      if (ss == 0) comps[c].dc = true;
    }
    // As libjpeg reads it: 0xFF, any fill bytes, then 0x00 is a data byte and anything else
    // a marker. Restart markers are counted as data too: that errs only towards more.
    const size_t dataStart = i;
    size_t fills = 0;
    for (;;) {
      const void* ff = std::memchr(p + i, 0xFF, n - i);
      if (!ff) {
        i = n;
        break;
      }
      i = static_cast<size_t>(static_cast<const uint8_t*>(ff) - p);
      size_t k = i + 1;
      while (k < n && p[k] == 0xFF) ++k;
      if (k >= n) break;
      if (p[k] == 0x00 || (p[k] >= 0xD0 && p[k] <= 0xD7)) {
        fills += k - i - 1;
        i = k + 1;
        continue;
      }
      break;
    }
    const size_t data = i - dataStart - fills;
    ++work.scans;
    work.blocks += blocks;
    if (work.blocks > work.allowed) return JpegScanWorkError(work);
    if (!arithmetic) {
      uint64_t leastBits = 0;
      if (!progressive) leastBits = 2 * blocks;
      else if (ss == 0) leastBits = blocks;
      else leastBits = CeilDiv(blocks, 32767);
      if (data < leastBits / 8)
        return "a scan of " + std::to_string(blocks) + " blocks holds " + std::to_string(data) +
               " bytes, too few for a picture of " + std::to_string(width) + " x " + std::to_string(height);
    }
  }
  if (!haveFrame) return {};
  for (int c = 0; c < compCount; ++c)
    if (!comps[c].dc) return "the picture's data ends before every component is coded";
  if (frame) {
    frame->coefficientBytes = 0;
    if (progressive || firstScanComponents < compCount)
      for (int c = 0; c < compCount; ++c)
        frame->coefficientBytes += CeilDiv(comps[c].blocksWide, comps[c].h) * comps[c].h *
                                   CeilDiv(comps[c].blocksHigh, comps[c].v) * comps[c].v * 64 * 2;
  }
  return {};
}

// ---- PNG ----

// Empty when the PNG's image data (its IDAT chunks, as far as the file holds them) is long
// enough for the picture its header declares at deflate's greatest compression (1032 to
// 1: a 258-byte match in 2 bits), else why not.
inline std::string CheckPng(std::span<const uint8_t> bytes) {
  using detail::Be32;
  const uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  if (n < 33 || Be32(p + 8) != 13 || p[12] != 'I' || p[13] != 'H' || p[14] != 'D' || p[15] != 'R') return {};
  const uint64_t width = Be32(p + 16), height = Be32(p + 20);
  const int depth = p[24], colorType = p[25], interlace = p[28];
  int samples = 0;
  switch (colorType) {
    case 0: samples = 1; break;
    case 2: samples = 3; break;
    case 3: samples = 1; break;
    case 4: samples = 2; break;
    case 6: samples = 4; break;
    default: return {};
  }
  if (width == 0 || height == 0 || depth < 1 || depth > 16 || interlace > 1) return {};
  const uint64_t bitsPerPixel = static_cast<uint64_t>(depth) * samples;
  auto rowBytes = [&](uint64_t w) { return 1 + (w * bitsPerPixel + 7) / 8; };  // with the filter byte
  uint64_t raw = 0;
  if (interlace == 0) {
    raw = height * rowBytes(width);
  } else {
    // Adam7: each pass's rows of its columns; an empty pass has no rows at all.
    static constexpr int kX0[] = {0, 4, 0, 2, 0, 1, 0}, kDx[] = {8, 8, 4, 4, 2, 2, 1};
    static constexpr int kY0[] = {0, 0, 4, 0, 2, 0, 1}, kDy[] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
      const uint64_t w = width > static_cast<uint64_t>(kX0[pass]) ? (width - kX0[pass] + kDx[pass] - 1) / kDx[pass] : 0;
      const uint64_t h = height > static_cast<uint64_t>(kY0[pass]) ? (height - kY0[pass] + kDy[pass] - 1) / kDy[pass] : 0;
      if (w && h) raw += h * rowBytes(w);
    }
  }
  uint64_t data = 0;
  for (size_t i = 8; i + 8 <= n;) {
    const uint64_t length = Be32(p + i);
    const bool idat = p[i + 4] == 'I' && p[i + 5] == 'D' && p[i + 6] == 'A' && p[i + 7] == 'T';
    const bool iend = p[i + 4] == 'I' && p[i + 5] == 'E' && p[i + 6] == 'N' && p[i + 7] == 'D';
    const uint64_t present = length < n - i - 8 ? length : n - i - 8;
    if (idat) data += present;
    if (iend || length >= n - i - 8) break;
    i += 8 + length + 4;
  }
  const uint64_t least = raw / 1032;
  if (data < least)
    return "the file holds " + std::to_string(data) + " bytes of image data, too few for a picture of " +
           std::to_string(width) + " x " + std::to_string(height) + " (at least " + std::to_string(least) + ")";
  return {};
}

// ---- GIF ----

// LZW codes emit strings of at most 4096 pixels and are 12 bits wide once they can: no
// code stream holds more than 4096 pixels in 12 bits.
inline constexpr uint64_t kGifPixelsPerByte = 4096 * 8 / 12;

// Empty when the bytes after a frame's descriptor can hold its pixels and the logical
// screen is not mostly padding around it, else why not.
inline std::string CheckGifFrame(uint64_t screenWidth, uint64_t screenHeight, uint64_t frameWidth,
                                 uint64_t frameHeight, uint64_t bytesLeft) {
  const uint64_t pixels = frameWidth * frameHeight;
  if (bytesLeft < pixels / kGifPixelsPerByte)
    return "the file holds " + std::to_string(bytesLeft) + " bytes after the frame's header, too few for a frame of " +
           std::to_string(frameWidth) + " x " + std::to_string(frameHeight);
  const uint64_t screen = screenWidth * screenHeight;
  if (screen > pixels && screen - pixels > limits::kGifBareScreenPixels)
    return "the screen of " + std::to_string(screenWidth) + " x " + std::to_string(screenHeight) +
           " is mostly empty around its first frame of " + std::to_string(frameWidth) + " x " +
           std::to_string(frameHeight);
  return {};
}

}  // namespace engine::image::holds
