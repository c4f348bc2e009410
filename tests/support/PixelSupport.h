#pragma once
// Pixel checks on headless renders: colours of read-back frames, view directions and
// small textures with exact colours. Header-only; the test links engine_render.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "engine/image/Image.h"
#include "engine/render/Texture.h"

namespace testsupport {

using Rgb = std::array<int, 3>;

inline std::string ToString(const Rgb& c) {
  return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

inline bool NearRgb(const Rgb& a, const Rgb& b, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// Pixel of a read-back frame; y from the top.
inline Rgb PixelAt(const engine::image::Image& frame, int x, int y) {
  const uint8_t* p = frame.At(x, y);
  return {p[0], p[1], p[2]};
}

// Looks along (longitude, latitude): longitude 0 along +z, 90 along +x, latitude up.
inline glm::quat LookAt(float longitude, float latitude) {
  return glm::angleAxis(glm::radians(longitude), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(-latitude), glm::vec3(1, 0, 0));
}

// An RGB texture from a colour per pixel, (x, y) with y from the picture's top; point
// filtered so cells keep their exact colour.
inline std::shared_ptr<engine::render::Texture2D> MakeTexture(int width, int height,
                                                               const std::function<Rgb(int, int)>& colour) {
  auto picture = engine::image::Image::Make(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      uint8_t* p = picture.At(x, y);
      p[0] = static_cast<uint8_t>(c[0]), p[1] = static_cast<uint8_t>(c[1]), p[2] = static_cast<uint8_t>(c[2]);
    }
  auto texture = std::make_shared<engine::render::Texture2D>(width, height, engine::render::TextureFormat::RGB24, false);
  texture->SetImage(picture);
  texture->SetFilterMode(engine::render::FilterMode::Point);
  texture->Apply();
  return texture;
}

inline std::shared_ptr<engine::render::Texture2D> SolidTexture(Rgb c) {
  return MakeTexture(2, 2, [c](int, int) { return c; });
}

}  // namespace testsupport
