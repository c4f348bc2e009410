#include "engine/FrameFit.h"

#include <algorithm>
#include <cmath>

namespace engine {

FrameFit FitFrame(int frameWidth, int frameHeight, int areaWidth, int areaHeight) {
  FrameFit fit;
  fit.frameWidth = frameWidth;
  fit.frameHeight = frameHeight;
  if (frameWidth <= 0 || frameHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return fit;
  const double scale = std::min(static_cast<double>(areaWidth) / frameWidth, static_cast<double>(areaHeight) / frameHeight);
  // The side that fills the area keeps it exactly, so no bar of one pixel appears there.
  fit.width = std::clamp(static_cast<int>(std::lround(frameWidth * scale)), 1, areaWidth);
  fit.height = std::clamp(static_cast<int>(std::lround(frameHeight * scale)), 1, areaHeight);
  fit.x = (areaWidth - fit.width) / 2;
  fit.y = (areaHeight - fit.height) / 2;
  return fit;
}

}  // namespace engine
