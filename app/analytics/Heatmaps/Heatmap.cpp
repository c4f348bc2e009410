/*
 * Matches each gaze sample to the pano's boxes and hands the resulting records to KafkaHeatmapAPI;
 * SetPano must come first for boxes to match.
 */
#include "analytics/Heatmaps/Heatmap.h"

#include <memory>

#include "analytics/Heatmaps/KafkaHeatmapAPI.h"
#include "analytics/KafkaEvents.h"

namespace Varnok {

void Heatmap::SetPano(HeatmapPano pano) {
  m_pano = std::move(pano);
  _boxes.clear();
  if (m_pano.BoundingBoxes) _boxes.reserve(m_pano.BoundingBoxes->size());
}

bool Heatmap::Contains(const BoundingBox& box, float lon, float lat) {
  if (lat < box.LatMin || lat > box.LatMax) return false;
  // With LonMin 170 and LonMax -170 the box crosses the seam: 175 passes the first test below,
  // -175 the second, and 0 neither.
  if (box.LonMin <= box.LonMax) return lon >= box.LonMin && lon <= box.LonMax;
  // Across the seam: from LonMin up to 180 and from -180 up to LonMax.
  return lon >= box.LonMin || lon <= box.LonMax;
}

void Heatmap::AddCoordinate(float lon, float lat) {
  _boxes.clear();
  if (m_pano.BoundingBoxes)
    for (const auto& box : *m_pano.BoundingBoxes)
      if (Contains(box, lon, lat)) _boxes.push_back(box);
  auto record = [&] {
    return std::make_shared<KafkaEvents::KafkaHeatmapRecordValue>(lon, lat, HeatmapId, ContentId, GalleryId,
                                                                  m_pano.OwnerPublicId);
  };
  if (_boxes.empty()) {
    KafkaHeatmapAPI::LogEvent(record());
    return;
  }
  // Each box gets its own record, because the queue keeps the pointer and SetBoundingBox would
  // otherwise overwrite the box set before.
  for (const auto& box : _boxes) {
    auto r = record();
    r->SetBoundingBox(box);
    KafkaHeatmapAPI::LogEvent(r);
  }
}

}  // namespace Varnok
