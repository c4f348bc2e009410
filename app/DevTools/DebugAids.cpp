#include "DevTools/DebugAids.h"

#include <glm/gtc/quaternion.hpp>

#include "DevMode/DataInjectorReceiver.h"
#include "analytics/PerformanceWatchers.h"
#include "DevMode/ValuePanelController.h"
#include "engine/Engine.h"
#include "engine/platform/Input.h"
#include "input/InputManagement/HaxInputModule.h"

namespace Varnok {

std::string FpsViewer::GetLabelColor(float fps) {
  if (fps < 50) return "#FF0000";
  if (fps < 58) return "#FF9933";
  return "#00FF00";
}

void FpsViewer::Update() {
  fpsLabelRefreshCounter += engine::Time::unscaledDeltaTime();
  if (fpsLabelRefreshCounter <= fpsLabelRefreshTimer) return;
  fpsLabelRefreshCounter = 0;
  // The counter runs in the viewer scene; elsewhere there is nothing to show.
  const bool counting = FpsCounter::HasInstance();
  const float fps = counting ? FpsCounter::Fps() : 0.0f;
  const float average = counting ? FpsCounter::FpsAverage() : 0.0f;
  if (engine::IsAlive(fpsLabel)) fpsLabel->text = "Fps: " + NumberText(fps);
  if (engine::IsAlive(fpsAverageLabel)) fpsAverageLabel->text = "FpsAvg: " + NumberText(average);
}

void InputDebug::Update() {
  if (!engine::IsAlive(_haxModule)) return;
  if (engine::Input::touchCount() > 0 || engine::Input::GetMouseButtonDown(0) || engine::Input::GetMouseButtonUp(0))
    _haxModule->PrintState();
}

void InjectedRotationApplier::Update() {
  if (!DataInjectorReceiver::IsStarted() || !target) return;
  const auto r = DataInjectorReceiver::TargetRotation();
  if (r.sequence == _applied) return;
  _applied = r.sequence;
  target->localRotation = glm::quat(glm::radians(glm::vec3(r.x, r.y, r.z)));
}

}  // namespace Varnok
