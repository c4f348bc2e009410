/*
 * Runs one sampling coroutine that feeds the gaze direction to the current Heatmap; starting a
 * recording replaces both the coroutine and the Heatmap.
 */
#include "analytics/Heatmaps/HeatmapRecorder.h"

#include <filesystem>

#include "engine/Engine.h"
#include "foundation/Directories.h"
#include "foundation/Extensions/Extensions.h"

namespace Varnok {

void HeatmapRecorder::InitializeInstance() {
  if (!centerEye)
    if (auto camera = engine::FindObject("MainCamera")) centerEye = camera;
  // Clears the heatmaps folder of earlier runs; the error code keeps a failed delete from throwing
  // during start-up.
  std::error_code ec;
  const std::string& folder = Directories::HEATMAPS();
  if (!folder.empty() && std::filesystem::exists(folder, ec)) std::filesystem::remove_all(folder, ec);
}

void HeatmapRecorder::StartRecording(const HeatmapPano& pano, const std::string& sessionId) {
  if (sessionId.empty()) return;
  auto self = Instance();
  StopRecordingAndSave();
  auto heatmap = std::make_shared<Heatmap>();
  heatmap->HeatmapId = sessionId;
  heatmap->ContentId = pano.Id;
  heatmap->GalleryId = pano.ParentId;
  heatmap->SetPano(pano);
  self->_heatmap = heatmap;
  // Must be set before the coroutine starts, since Sample ends as soon as it reads false.
  IsRecording = true;
  self->m_sampling = self->StartCoroutine(self->Sample());
}

void HeatmapRecorder::StopRecordingAndSave() {
  IsRecording = false;
  if (HasInstance()) {
    auto self = _instance;
    // Clearing the flag is not enough: a sampler asleep in its wait would find it true again after
    // a quick restart and sample alongside the new one.
    self->StopCoroutine(self->m_sampling);
    self->m_sampling.reset();
  }
}

engine::Routine HeatmapRecorder::Sample() {
  while (IsRecording) {
    if (!(DwellInProgress && DwellInProgress()) && _heatmap) {
      const glm::vec3 forward = centerEye ? centerEye->forward() : glm::vec3(0, 0, 1);
      const glm::vec2 lonLat = Vector3Extensions::CartesianToCylindrical(forward);
      _heatmap->AddCoordinate(lonLat.x, lonLat.y);
    }
    co_await engine::WaitSeconds{_updateTimespan};
  }
}

void HeatmapRecorder::Reset() {
  IsRecording = false;
  _instance.reset();
}

}  // namespace Varnok
