#pragma once
// A link on the pano to another pano or to a special destination.
#include <memory>
#include <string>

#include "records/Remote/ViewerRefs.h"
#include "records/SceneObject/SceneElement.h"
#include "records/SceneObject/WarpDestinationType.h"

class Warp : public SceneElement {
 public:
  std::string DestinationId;
  std::string Name;  // label under the icon
  float LandingAngle = 0;  // degrees; applies when IsAngleSet
  ::WarpDestinationType WarpDestinationType = ::WarpDestinationType::Pano;
  std::string Style;  // equal to the branding's second warp icon id: that icon is shown
  bool IsAngleSet = false;
  // The resolved destination; empty while it is not loaded. Kept by the pano's
  // constellation, which owns the resolution.
  std::weak_ptr<Varnok::Pano::PanoramicContent> DestinationPanoramic;

  // One warp of a picture's EXIF warp list: "%"-separated fields (empty fields count)
  // name % destination id % longitude % latitude [% radius [% size [% landing angle]]].
  // `warp` is cleared first and set only on success.
  static bool TryParse(const std::string& text, std::shared_ptr<Warp>& warp);

  // "<Name> -> <DestinationId>: (lon, lat, radius)".
  std::string ToString() const;
};
