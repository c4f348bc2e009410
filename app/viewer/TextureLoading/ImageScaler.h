#pragma once
// The largest picture size worth downloading for a pano type, and the scaling protocol,
// which this edition answers at once without scaling anything. Singleton scene component;
// its statics are main-thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "records/Remote/RemoteEnums.h"
#include "engine/Task.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok::Pano {

class ImageScaler : public MonoSingleton<ImageScaler> {
 public:
  // Image paths whose scaling was asked for and not yet answered.
  static inline std::set<std::string> ScaleRequests;
  // The scale each answered image got.
  static inline std::map<std::string, float> RatiosHistory;
  static void Reset() {
    ScaleRequests.clear();
    RatiosHistory.clear();
  }

  // Spherical types: 4096 on a device of 1024 MB or less, else its largest texture size.
  // Cube strips: 2048 (small memory) or 4096 per face, times 6 (mono) or 12 (stereo).
  // Unknown and video types throw std::invalid_argument("Invalid PanoType for scaling");
  // values above 8 throw std::out_of_range.
  static int32_t GetMaxTextureSizeForPanoType(PanoType panoType);

  // Makes sure the scaler exists, then answers at once with imagePath + "|" + masterScale.
  static void ScaleImageIfNeeded(const std::string& imagePath, const std::string& callbackObject,
                                 const std::string& callbackMethod, float masterScale, int32_t maxTextureSize);
  static void ScaleImageIfNeeded(const std::string& imagePath, float masterScale, int32_t maxTextureSize);
  // "path|scale": a scale other than 1 is written into the file path + "_scale"; the scale
  // goes into RatiosHistory. Any error ends it silently.
  void OnImageScalingFinished(const std::string& scaleRequestIdAndScale);
  // The scale the image got; the master scale comes from masterScaleId + "_scale" (1 when
  // the id is empty or the file is missing or unreadable). Checks every 100 ms; a
  // cancellation ends it with engine::OperationCanceled.
  static engine::Task<float> ScaleImageIfRequired(std::string imagePath, std::string masterScaleId,
                                                  int32_t maxTextureSize, engine::CancellationToken cancellationToken);
};

}  // namespace Varnok::Pano
