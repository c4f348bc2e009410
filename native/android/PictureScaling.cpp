#include "android/PictureScaling.h"

#include <turbojpeg.h>

#include <algorithm>

#include "engine/image/Codec.h"
#include "engine/image/FileHolds.h"

namespace native::android {

using engine::image::Image;

bool JpegSize(const std::vector<uint8_t>& bytes, int& width, int& height) {
  tjhandle handle = tjInitDecompress();
  if (!handle) return false;
  int subsampling = 0, colorspace = 0;
  const bool ok = tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                                      &subsampling, &colorspace) == 0;
  tjDestroy(handle);
  return ok;
}

bool DecodeJpegScaled(const std::vector<uint8_t>& bytes, int width, int height, Image& out, int& fullWidth,
                      int& fullHeight, std::string& error) {
  tjhandle handle = tjInitDecompress();
  if (!handle) {
    error = "decoder unavailable";
    return false;
  }
  int subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &fullWidth, &fullHeight,
                          &subsampling, &colorspace) != 0) {
    error = tjGetErrorStr2(handle);
    tjDestroy(handle);
    return false;
  }
  // TurboJPEG allocates the coefficients of a progressive picture whole, at any scale: the
  // data must hold the picture first, and its scans stay within the work limit.
  engine::image::holds::JpegFrame frame;
  if (auto held = engine::image::holds::CheckJpeg(bytes, &frame); !held.empty()) {
    error = "JPEG: " + held;
    tjDestroy(handle);
    return false;
  }
  int count = 0;
  tjscalingfactor* factors = tjGetScalingFactors(&count);
  int bestW = fullWidth, bestH = fullHeight;
  for (int i = 0; i < count; ++i) {
    const int w = TJSCALED(fullWidth, factors[i]), h = TJSCALED(fullHeight, factors[i]);
    if (w >= width && h >= height && w * h < bestW * bestH) {
      bestW = w;
      bestH = h;
    }
  }
  // The scaled picture, and the coefficients of the whole one when the file has several scans.
  if (auto dear = engine::image::holds::CheckDecodedBytes(
          static_cast<uint64_t>(fullWidth), static_cast<uint64_t>(fullHeight),
          static_cast<uint64_t>(bestW) * static_cast<uint64_t>(bestH) * 3 + frame.coefficientBytes, bytes.size());
      !dear.empty()) {
    error = "JPEG: " + dear;
    tjDestroy(handle);
    return false;
  }
  out = Image::Make(bestW, bestH, 3);
  const int ok = tjDecompress2(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), out.pixels.data(), bestW,
                               0, bestH, TJPF_RGB, TJFLAG_FASTDCT);
  if (ok != 0) error = tjGetErrorStr2(handle);
  tjDestroy(handle);
  return ok == 0;
}

Image Reduce(const Image& source, int width, int height, bool filter) {
  Image out = Image::Make(width, height, 3);
  // The first three channels of each pixel, read in place: a copy of a large picture would
  // cost as much again as its decode.
  for (int y = 0; y < height; ++y) {
    const int y0 = y * source.height / height, y1 = std::max(y0 + 1, (y + 1) * source.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * source.width / width, x1 = std::max(x0 + 1, (x + 1) * source.width / width);
      uint8_t* p = out.At(x, y);
      if (!filter) {
        const uint8_t* s = source.At((x0 + x1) / 2, (y0 + y1) / 2);
        std::copy(s, s + 3, p);
        continue;
      }
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* s = source.At(sx, sy);
          for (int c = 0; c < 3; ++c) sum[c] += s[c];
        }
      const unsigned n = static_cast<unsigned>((x1 - x0) * (y1 - y0));
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(sum[c] / n);
    }
  }
  return out;
}

}  // namespace native::android
