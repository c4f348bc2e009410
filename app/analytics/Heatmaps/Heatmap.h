#pragma once
// The recording of one pano: each gaze sample (degrees) is matched to the pano's labelled
// boxes and logged as heatmap records, one per box it falls in (inclusive limits; a box
// whose LonMin exceeds its LonMax spans the 180 degree seam), else one plain record.
#include <optional>
#include <string>
#include <vector>

#include "records/Remote/BoundingBox.h"

namespace Varnok {

// What a recording needs of the pano (the viewer fills it from its content).
struct HeatmapPano {
  std::string Id;
  std::string ParentId;  // the gallery
  std::string OwnerPublicId;  // empty: no owner
  std::optional<std::vector<BoundingBox>> BoundingBoxes;
};

class Heatmap {
 public:
  std::string HeatmapId;
  std::string ContentId;
  std::string GalleryId;

  const HeatmapPano& Pano() const { return m_pano; }
  void SetPano(HeatmapPano pano);
  void AddCoordinate(float lon, float lat);
  // The boxes the latest sample fell in.
  const std::vector<BoundingBox>& MatchedBoxes() const { return _boxes; }

  static bool Contains(const BoundingBox& box, float lon, float lat);

 private:
  HeatmapPano m_pano;
  std::vector<BoundingBox> _boxes;
};

}  // namespace Varnok
