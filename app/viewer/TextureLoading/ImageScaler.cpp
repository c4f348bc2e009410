/*
 * Gives size limits per pano type and runs a request-and-answer protocol for scale factors.
 * ScaleImageIfRequired records the request, ScaleImageIfNeeded answers it within the same call,
 * and OnImageScalingFinished moves the path from ScaleRequests to RatiosHistory, where the waiting
 * coroutine finds it. A scale also passes between pictures through small text files named after
 * the image path.
 */
#include "viewer/TextureLoading/ImageScaler.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "engine/Files.h"
#include "engine/render/SystemInfo.h"

namespace Varnok::Pano {
namespace {

// to_chars ignores the locale and writes the shortest text that reads back as the same float, such
// as "0.5". It adds no terminating zero, so the length comes from r.ptr.
std::string ScaleText(float scale) {
  char text[32];
  auto r = std::to_chars(text, text + sizeof text, scale);
  return std::string(text, r.ptr);
}

// A number in any style ("0.5", " 2", "1e-1"); none when the text is not one.
std::optional<float> ReadScale(const std::string& text) {
  std::istringstream in(text);
  // The classic locale fixes the decimal point as '.', whatever the global locale is.
  in.imbue(std::locale::classic());
  float value = 0;
  if (!(in >> value)) return std::nullopt;
  in >> std::ws;
  // Only white space may follow the number: "0.5 " gives 0.5, but "0.5x" gives none.
  if (!in.eof()) return std::nullopt;
  return value;
}

}  // namespace

int32_t ImageScaler::GetMaxTextureSizeForPanoType(PanoType panoType) {
  const bool smallMemory = engine::render::SystemMemorySize() <= 1024;
  switch (panoType) {
    case PanoType::SphericalMonoStandard:
    case PanoType::SphericalStereoStandard:
    case PanoType::SphericalMonoDepthmap:
    case PanoType::SphericalStereoDepthmap:
      return smallMemory ? 4096 : engine::render::MaxTextureSize();
    // A cube strip's limit covers the whole strip and does not consult the device's texture limit:
    // 4096 * 6 = 24576 for mono.
    case PanoType::CubeStripMonoHorizontal:
      return smallMemory ? 2048 * 6 : 4096 * 6;
    case PanoType::CubeStripStereoHorizontal:
      return smallMemory ? 2048 * 12 : 4096 * 12;
    case PanoType::Unknown:
    case PanoType::VidSphericalMono:
    case PanoType::VidSphericalStereo:
      throw std::invalid_argument("Invalid PanoType for scaling");
  }
  // Reached only by a value outside the listed enumerators, since every case above returns or
  // throws.
  throw std::out_of_range(
      "Specified argument was out of the range of valid values. (Parameter 'panoType') Actual value was " +
      std::to_string(static_cast<int32_t>(panoType)) + ".");
}

void ImageScaler::ScaleImageIfNeeded(const std::string& imagePath, const std::string&, const std::string&,
                                     float masterScale, int32_t) {
  Instance()->OnImageScalingFinished(imagePath + "|" + ScaleText(masterScale));
}

void ImageScaler::ScaleImageIfNeeded(const std::string& imagePath, float masterScale, int32_t maxTextureSize) {
  auto scaler = Instance();
  ScaleImageIfNeeded(imagePath, scaler->gameObject()->name(), "OnImageScalingFinished", masterScale, maxTextureSize);
}

void ImageScaler::OnImageScalingFinished(const std::string& scaleRequestIdAndScale) {
  try {
    const auto bar = scaleRequestIdAndScale.find('|');
    const std::string imagePath = scaleRequestIdAndScale.substr(0, bar);
    float scale = 1.0f;
    // Without a bar the whole text is the path and the scale stays 1; an unreadable scale also
    // counts as 1.
    if (bar != std::string::npos) scale = ReadScale(scaleRequestIdAndScale.substr(bar + 1)).value_or(1.0f);
    // The file is written before the history entry, so whoever sees a new entry can already read
    // the file.
    if (scale != 1.0f) engine::files::WriteAllText(imagePath + "_scale", ScaleText(scale));
    RatiosHistory[imagePath] = scale;
    ScaleRequests.erase(imagePath);
  } catch (const std::exception&) {
  }
}

engine::Task<float> ImageScaler::ScaleImageIfRequired(std::string imagePath, std::string masterScaleId,
                                                      int32_t maxTextureSize,
                                                      engine::CancellationToken cancellationToken) {
  ScaleRequests.insert(imagePath);
  float masterScale = 1.0f;
  if (!masterScaleId.empty()) {
    if (auto text = engine::files::ReadAllText(masterScaleId + "_scale")) masterScale = ReadScale(*text).value_or(1.0f);
  }
  ScaleImageIfNeeded(imagePath, masterScale, maxTextureSize);
  // The answer normally arrives inside the call above, so the loop ends before its first delay.
  while (!RatiosHistory.count(imagePath) && ScaleRequests.count(imagePath)) {
    co_await engine::Delay(100, cancellationToken);
  }
  co_return RatiosHistory.at(imagePath);
}

}  // namespace Varnok::Pano
