#include "engine/Limits.h"

#include <atomic>

namespace engine::limits {
namespace {
std::atomic<int> g_textureSide{kDefaultTextureSide};
}  // namespace

void SetDeviceTextureSide(int pixels) { g_textureSide.store(pixels > 0 ? pixels : kDefaultTextureSide); }
int DeviceTextureSide() { return g_textureSide.load(); }
void ResetDeviceTextureSide() { g_textureSide.store(kDefaultTextureSide); }

PictureLimits Pictures() {
  const uint64_t side = static_cast<uint64_t>(g_textureSide.load());
  return {side * kMaxTileCols, side * kMaxTileRows, kPicturePixels};
}

std::string CheckPictureSize(uint64_t width, uint64_t height) {
  const PictureLimits l = Pictures();
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > l.maxWidth || height > l.maxHeight)
    return "picture of " + size + " exceeds the largest the viewer shows (" + std::to_string(l.maxWidth) + " x " +
           std::to_string(l.maxHeight) + ")";
  // Both sides are below 2^32 here, so the product does not overflow.
  if (width * height > l.maxPixels)
    return "picture of " + size + " exceeds the pixel budget of " + std::to_string(l.maxPixels);
  return {};
}

std::string Excerpt(std::string_view text) {
  if (text.size() <= kErrorExcerptBytes) return std::string(text);
  size_t cut = kErrorExcerptBytes;
  // Back off over UTF-8 continuation bytes so the excerpt ends on a whole character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace engine::limits
