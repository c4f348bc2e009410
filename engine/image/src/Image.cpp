/*
 * Allocates pictures, checks them and rearranges their pixels. The row and channel operations
 * trust the buffer to match the stated size, which Make establishes and Valid tests.
 */
#include "engine/image/Image.h"

#include <algorithm>
#include <stdexcept>

namespace engine::image {

Image Image::Make(int width, int height, int channels) {
  // Zero sizes are accepted and give an empty buffer.
  if (width < 0 || height < 0 || (channels != 3 && channels != 4)) throw std::invalid_argument("Image::Make: bad size or channels");
  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(image.RowBytes() * static_cast<size_t>(height), 0);
  return image;
}

bool Image::Valid() const {
  // A default-constructed image fails here because its channels are 0, while a 0 x 0 image from
  // Make passes; callers that need pixels must also test Empty().
  return (channels == 3 || channels == 4) && width >= 0 && height >= 0 &&
         pixels.size() == RowBytes() * static_cast<size_t>(height);
}

void FlipRows(Image& image) {
  const size_t row = image.RowBytes();
  // With 5 rows it swaps 0 with 4 and 1 with 3, and row 2 stays. Height 0 starts with bottom at -1
  // and does nothing.
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(image.At(0, top), image.At(0, top) + row, image.At(0, bottom));
  }
}

Image WithChannels(const Image& image, int channels) {
  if (image.channels == channels) return image;
  Image out = Image::Make(image.width, image.height, channels);
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  const uint8_t* src = image.pixels.data();
  uint8_t* dst = out.pixels.data();
  for (size_t i = 0; i < count; ++i, src += image.channels, dst += channels) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    if (channels == 4) dst[3] = 255;
  }
  return out;
}

}  // namespace engine::image
