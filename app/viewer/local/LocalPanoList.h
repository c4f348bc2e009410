#pragma once
// The local pano list, "panoList-v1.json" in the persistent data folder, and the JSON form
// of a pano it uses (also the form of the predefined asset's panos).
//
// Reading restores every member writing puts in the file except the written-only ones
// ("IsRemovable", "FileName", "RadiusRatio"); members missing from the file keep the
// defaults of an empty pano. "LandingAngle" also marks the angle as set. A value of the
// wrong type throws engine::json::FormatError. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Json.h"
#include "viewer/content_model/Pano.h"

namespace Varnok::Pano {

engine::json::Json PanoToJson(const Pano& pano);
std::shared_ptr<Pano> PanoFromJson(const engine::json::Json& json);

class LocalPanoList {
 public:
  LocalPanoList() = default;
  // The panos that are not predefined, in order.
  explicit LocalPanoList(const std::vector<std::shared_ptr<Pano>>& panos);

  std::vector<std::shared_ptr<Pano>> Panos;

  engine::json::Json ToJson() const;
  static LocalPanoList FromJson(const engine::json::Json& json);

  // Validates every pano (PanoValidator::ValidatePanoAsync); each valid one goes to
  // onValidPanoLoaded as its answer arrives, and onAllValidPanosLoaded runs once, after
  // the last answer (at once for an empty list).
  void LoadValidPanosAsync(std::function<void(const std::shared_ptr<Pano>&)> onValidPanoLoaded,
                           std::function<void()> onAllValidPanosLoaded) const;
  // The panos PanoValidator::ValidatePano passes, in order (thumbnails made at once).
  std::vector<std::shared_ptr<Pano>> LoadValidPanos() const;
};

}  // namespace Varnok::Pano
