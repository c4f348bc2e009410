#pragma once
// Valid pictures compressed as hard as their formats allow, made by the formats' own
// libraries: PNG deflated by zlib at level 9, GIF by giflib's LZW, progressive JPEG by
// libjpeg with its DC coefficients only (one bit a block). A few kilobytes of these hold
// pictures of hundreds of megabytes. Tests that include this link zlib, libjpeg and giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <zlib.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace testsupport {

namespace detail {
inline void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void PutPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  const size_t body = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBe32(png, static_cast<uint32_t>(crc32(0, png.data() + body, static_cast<uInt>(png.size() - body))));
}
}  // namespace detail

// Fills one row of samples (no filter byte): (y, row, row bytes).
using PngRowFill = std::function<void(uint32_t, uint8_t*, size_t)>;

// A PNG of colour type `colourType` (0 grey, 2 RGB, 6 RGBA) and `depth` bits a sample,
// deflated by zlib at level 9 as its rows are made (so a picture of hundreds of megabytes
// never is held). No fill: every sample is zero, the rows unfiltered. Filled rows are
// filtered by the row above ("Up"), as encoders do for pictures of flat areas. Adam7
// interlacing takes depth 8 or more, and leaves the rows unfiltered.
inline std::vector<uint8_t> CompactPng(uint32_t width, uint32_t height, int depth, int colourType, bool interlaced = false,
                                       const PngRowFill& fill = {}) {
  const int samples = colourType == 0 ? 1 : colourType == 2 ? 3 : 4;
  const size_t bitsPerPixel = static_cast<size_t>(depth) * samples;
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  detail::PutBe32(ihdr, width);
  detail::PutBe32(ihdr, height);
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colourType), 0, 0,
                           static_cast<uint8_t>(interlaced ? 1 : 0)});
  detail::PutPngChunk(png, "IHDR", ihdr);

  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  std::vector<uint8_t> deflated, chunk(1 << 16);
  auto feed = [&](const uint8_t* data, size_t size, int flush) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    for (int result = Z_OK;;) {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      result = deflate(&z, flush);
      deflated.insert(deflated.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
      if (flush == Z_FINISH ? result == Z_STREAM_END || result < 0 : z.avail_out != 0) break;
    }
  };
  const size_t fullRow = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
  std::vector<uint8_t> row(1 + fullRow), passRow(1 + fullRow), above(1 + fullRow);
  auto rowOf = [&](uint32_t y) {
    row[0] = 0;
    if (fill) fill(y, row.data() + 1, fullRow);
  };
  if (!interlaced) {
    for (uint32_t y = 0; y < height; ++y) {
      rowOf(y);
      if (!fill) {
        feed(row.data(), row.size(), Z_NO_FLUSH);
        continue;
      }
      passRow[0] = 2;
      for (size_t i = 1; i < row.size(); ++i) passRow[i] = static_cast<uint8_t>(row[i] - above[i]);
      feed(passRow.data(), passRow.size(), Z_NO_FLUSH);
      row.swap(above);
    }
  } else {
    const size_t pixelBytes = bitsPerPixel / 8;
    EXPECT_GE(depth, 8);
    static constexpr uint32_t kX0[] = {0, 4, 0, 2, 0, 1, 0}, kDx[] = {8, 8, 4, 4, 2, 2, 1};
    static constexpr uint32_t kY0[] = {0, 0, 4, 0, 2, 0, 1}, kDy[] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
      if (width <= kX0[pass] || height <= kY0[pass]) continue;
      const size_t passWidth = (width - kX0[pass] + kDx[pass] - 1) / kDx[pass];
      for (uint32_t y = kY0[pass]; y < height; y += kDy[pass]) {
        rowOf(y);
        passRow[0] = 0;
        for (size_t i = 0; i < passWidth; ++i)
          std::memcpy(passRow.data() + 1 + i * pixelBytes, row.data() + 1 + (kX0[pass] + i * kDx[pass]) * pixelBytes,
                      pixelBytes);
        feed(passRow.data(), 1 + passWidth * pixelBytes, Z_NO_FLUSH);
      }
    }
  }
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  detail::PutPngChunk(png, "IDAT", deflated);
  detail::PutPngChunk(png, "IEND", {});
  return png;
}

// A GIF of one frame covering its screen, every pixel colour 0 of two, LZW-coded by giflib.
inline std::vector<uint8_t> FlatGif(int width, int height) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* data, int length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(g->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
  }, &error);
  if (!gif) {
    ADD_FAILURE() << "EGifOpen: " << error;
    return out;
  }
  const GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  bool ok = EGifPutScreenDesc(gif, width, height, 1, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<size_t>(width), 0);
  for (int y = 0; ok && y < height; ++y) ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
  EXPECT_TRUE(ok) << "giflib: " << GifErrorString(gif->Error);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A grey progressive JPEG by libjpeg whose only scan codes the DC coefficients: a flat
// picture then costs one bit a block.
inline std::vector<uint8_t> DcOnlyJpeg(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_scan_info dcOnly{};
  dcOnly.comps_in_scan = 1;
  dcOnly.component_index[0] = 0;
  dcOnly.Ss = dcOnly.Se = dcOnly.Ah = dcOnly.Al = 0;
  info.scan_info = &dcOnly;
  info.num_scans = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width), 128);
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

struct CompactPicture {
  const char* what;
  int width, height;
  std::vector<uint8_t> bytes;
};

// Each kind at about the largest picture its format packs into 100 KB, made once.
inline const std::vector<CompactPicture>& CompactPictures() {
  static const std::vector<CompactPicture> pictures = {
      {"PNG 1-bit grey, zlib -9", 16384, 16384, CompactPng(16384, 16384, 1, 0)},
      {"PNG 8-bit grey, zlib -9", 9800, 9800, CompactPng(9800, 9800, 8, 0)},
      {"GIF, giflib", 9000, 9000, FlatGif(9000, 9000)},
      {"JPEG progressive DC only, libjpeg", 7168, 7168, DcOnlyJpeg(7168, 7168)},
  };
  return pictures;
}

}  // namespace testsupport
