/*
 * Translates between layer names and the indices 0 to 31 of one fixed table, and combines named
 * layers into a 32-bit mask.
 */
#include "engine/Layers.h"

#include <array>

namespace engine {
namespace {
// Index = layer. 8 and 9 are the eye layers of the pano viewers.
constexpr std::array<const char*, 32> kLayers = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "LeftEye", "RightEye", "SpecialUIDrag", "SpecialUIDragAndTap", "TransparentSpot", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  if (name.empty()) return -1;
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (name == kLayers[i]) return static_cast<int>(i);
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= static_cast<int>(kLayers.size())) return {};
  return kLayers[static_cast<size_t>(layer)];
}

uint32_t LayerMask::GetMask(std::initializer_list<const char*> names) {
  uint32_t mask = 0;
  for (auto* n : names) {
    // A name not in the table gives -1 and adds no bit. "Water" and "UI" are layers 4 and 5, so
    // together they give 16 + 32 = 48.
    const int l = NameToLayer(n);
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

}  // namespace engine
