/*
 * Guesses a pano's layout from the width to height ratio of its picture, either by near-exact
 * ratios or by a coarser whole-number quotient.
 */
#include "viewer/content_model/PanoHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/render/Texture.h"

namespace Varnok::Pano {

bool PanoHelper::ApproximatelyEqual(float a, float b) {
  // The smallest positive float here is the smallest denormal, as the engine's maths uses.
  const float epsilon = std::numeric_limits<float>::denorm_min();
  // The tolerance grows with the values, about 0.000002 around 2; the tiny floor lets two zeros
  // compare equal.
  return std::fabs(b - a) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), epsilon * 8.0f);
}

PanoType PanoHelper::GetPanoTypeBasedOnImageRatio(float ratio) {
  if (ApproximatelyEqual(ratio, 2.0f)) return PanoType::SphericalMonoStandard;
  if (ApproximatelyEqual(ratio, 1.0f)) return PanoType::SphericalStereoStandard;
  if (ApproximatelyEqual(ratio, 6.0f)) return PanoType::CubeStripMonoHorizontal;
  if (ApproximatelyEqual(ratio, 12.0f)) return PanoType::CubeStripStereoHorizontal;
  // Any other ratio lands here: 6145 x 1024 gives about 6.001, too far from 6 to be a cube strip.
  return PanoType::SphericalMonoStandard;
}

PanoType PanoHelper::GetPanoTypeBasedOnTexture(const engine::render::Texture* texture) {
  if (!texture) throw std::invalid_argument("Cannot get PanoType based on null Texture2D");
  return GetPanoTypeBasedOnImageRatio(static_cast<float>(texture->Width()) / static_cast<float>(texture->Height()));
}

PanoType Utils::GetPanoType(const engine::render::Texture& texture) {
  // Integer division drops the fraction, so 1999 x 1000 gives 1 (stereo) and 2000 x 1000 gives 2
  // (mono). Zero height gives 0, hence mono, without dividing.
  const int quotient = texture.Height() == 0 ? 0 : texture.Width() / texture.Height();
  return quotient == 1 ? PanoType::SphericalStereoStandard : PanoType::SphericalMonoStandard;
}

}  // namespace Varnok::Pano
