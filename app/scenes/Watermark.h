#pragma once
// The branding's watermark over the pano.
namespace scenes {
// In the top left corner (nothing without a branding).
void BuildWatermark();
}  // namespace scenes
