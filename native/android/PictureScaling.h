#pragma once
// Picture scaling shared by the maker's picture classes: TurboJPEG decodes a JPEG at the
// smallest of its scales that still covers the size wanted, so a large pano is never decoded
// whole, and Reduce brings a picture to its final size by averaging (filter) or by the
// nearest pixel.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace native::android {

// The JPEG's size from its header alone.
bool JpegSize(const std::vector<uint8_t>& bytes, int& width, int& height);
bool DecodeJpegScaled(const std::vector<uint8_t>& bytes, int width, int height, engine::image::Image& out,
                      int& fullWidth, int& fullHeight, std::string& error);
engine::image::Image Reduce(const engine::image::Image& source, int width, int height, bool filter);

}  // namespace native::android
