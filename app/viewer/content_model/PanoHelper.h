#pragma once
// Pano types from picture sizes.
#include "viewer/content_model/ContentEnums.h"

namespace engine::render {
class Texture;
}

namespace Varnok::Pano {

struct PanoHelper {
  // width / height compared with 2, 1, 6 and 12 in that order, nearly exactly (see
  // ApproximatelyEqual): SphericalMonoStandard, SphericalStereoStandard,
  // CubeStripMonoHorizontal, CubeStripStereoHorizontal; SphericalMonoStandard when none
  // matches (a 4096 x 4095 picture matches none).
  static PanoType GetPanoTypeBasedOnImageRatio(float ratio);
  // Throws std::invalid_argument "Cannot get PanoType based on null Texture2D" for none.
  static PanoType GetPanoTypeBasedOnTexture(const engine::render::Texture* texture);
  // |b - a| < max(0.000001 x max(|a|, |b|), 8 x the smallest positive float).
  static bool ApproximatelyEqual(float a, float b);
};

struct Utils {
  // Integer width / height (0 for a height of 0): 1 SphericalStereoStandard, anything else
  // SphericalMonoStandard.
  static PanoType GetPanoType(const engine::render::Texture& texture);
};

}  // namespace Varnok::Pano
