#pragma once
// Samples where the user looks, five times a second, while a pano of a gallery is viewed
// with analytics consent: the forward direction of centerEye as (longitude, latitude) goes
// to the current Heatmap. One sampling routine per recording; no samples while a gaze dwell
// fills (DwellInProgress). The content manager stops and starts recordings as panos show.
#include "engine/Seam.h"
#include <functional>
#include <memory>
#include <string>

#include "analytics/Heatmaps/Heatmap.h"
#include "engine/Routine.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class HeatmapRecorder : public MonoSingleton<HeatmapRecorder> {
 public:
  static constexpr float _updateTimespan = 0.2f;
  static inline bool IsRecording = false;
  // Whether a gaze dwell holds the pointer (the UI fills it).
  static inline engine::Seam<bool()> DwellInProgress{"HeatmapRecorder::DwellInProgress"};

  std::shared_ptr<engine::Object> centerEye;

  // An empty session id is ignored; a running recording is stopped first.
  static void StartRecording(const HeatmapPano& pano, const std::string& sessionId);
  static void StopRecordingAndSave();
  const std::shared_ptr<Heatmap>& Current() const { return _heatmap; }

  static void Reset();

 protected:
  void InitializeInstance() override;

 private:
  engine::Routine Sample();
  std::shared_ptr<Heatmap> _heatmap;
  engine::Coroutine m_sampling;
};

}  // namespace Varnok
