#pragma once
// Where the frame is shown inside a window or a screen of another shape: as large as fits
// at the frame's own aspect, centred, with black bars left and right (pillar-box) or above
// and below (letter-box). The window's presentation and its pointer mapping both go through
// FitFrame, so a click lands on what is drawn at any window size.
#include <glm/glm.hpp>

namespace engine {

struct FrameFit {
  // The frame's rectangle in the area, in area pixels with the origin at the top left.
  int x = 0, y = 0, width = 0, height = 0;
  int frameWidth = 0, frameHeight = 0;

  bool Contains(glm::vec2 areaPoint) const {
    return width > 0 && height > 0 && areaPoint.x >= x && areaPoint.y >= y && areaPoint.x < x + width &&
           areaPoint.y < y + height;
  }
  // An area point in frame pixels (top-left origin); points on the bars land outside the frame.
  glm::vec2 ToFrame(glm::vec2 areaPoint) const {
    if (width <= 0 || height <= 0) return areaPoint;
    return {(areaPoint.x - static_cast<float>(x)) * static_cast<float>(frameWidth) / static_cast<float>(width),
            (areaPoint.y - static_cast<float>(y)) * static_cast<float>(frameHeight) / static_cast<float>(height)};
  }
  // A frame pixel in area pixels.
  glm::vec2 ToArea(glm::vec2 framePoint) const {
    if (frameWidth <= 0 || frameHeight <= 0) return framePoint;
    return {static_cast<float>(x) + framePoint.x * static_cast<float>(width) / static_cast<float>(frameWidth),
            static_cast<float>(y) + framePoint.y * static_cast<float>(height) / static_cast<float>(frameHeight)};
  }
};

// The frame fitted into an area; an empty fit when either has no size.
FrameFit FitFrame(int frameWidth, int frameHeight, int areaWidth, int areaHeight);

}  // namespace engine
