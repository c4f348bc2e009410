#pragma once
// A picture in CPU memory: 8 bits per channel, channels interleaved (3 = RGB, 4 = RGBA),
// rows tightly packed and stored top row first, as decoders give them and files hold them.
// A default-constructed Image is empty (0 x 0). Plain value type; no thread affinity.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::image {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;

  // Zero-filled picture of the given size; channels must be 3 or 4.
  static Image Make(int width, int height, int channels);

  bool Empty() const { return width <= 0 || height <= 0; }
  size_t RowBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(channels); }
  // First byte of pixel (x, y), y counted from the top row.
  const uint8_t* At(int x, int y) const { return pixels.data() + y * RowBytes() + static_cast<size_t>(x) * channels; }
  uint8_t* At(int x, int y) { return pixels.data() + y * RowBytes() + static_cast<size_t>(x) * channels; }
  // True when the pixel buffer matches width x height x channels and channels is 3 or 4.
  bool Valid() const;
};

// Reverses the row order in place (top-first <-> bottom-first).
void FlipRows(Image& image);
// The same picture with 3 or 4 channels; an added alpha is 255, a dropped one is discarded.
Image WithChannels(const Image& image, int channels);

// Outcome of a decode: an image, or an error text (never both). A failed decode never
// yields a picture, blank or partial.
struct DecodeResult {
  Image image;
  std::string error;
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

// Outcome of an encode: the file bytes, or an error text.
struct EncodeResult {
  std::vector<uint8_t> bytes;
  std::string error;
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

}  // namespace engine::image
