#include "DevMode/DebugAids.h"

#include <glm/gtc/quaternion.hpp>

#include "DevMode/DataInjectorReceiver.h"
#include "DevMode/DevToolsLink.h"
#include "DevMode/ValuePanelController.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Screen.h"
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
  const float fps = DevToolsLink::Fps ? DevToolsLink::Fps() : 0.0f;
  const float average = DevToolsLink::FpsAverage ? DevToolsLink::FpsAverage() : 0.0f;
  if (engine::IsAlive(fpsLabel)) fpsLabel->text = "Fps: " + NumberText(fps);
  if (engine::IsAlive(fpsAverageLabel)) fpsAverageLabel->text = "FpsAvg: " + NumberText(average);
}

void GyroTrackingSetupForTesting::Update() {
  if (engine::files::Exists(InjectFilePath)) {
    Activate();
    return;
  }
  if (engine::Input::touchCount() != 1) return;
  const auto touch = engine::Input::GetTouch(0);
  if (touch.phase != engine::TouchPhase::Began) return;
  // Touches count from the top left; the corner areas from the bottom left.
  const int w = engine::Screen::width(), h = engine::Screen::height(), a = _pixelAreaSize;
  const int x = static_cast<int>(touch.position.x), y = static_cast<int>(static_cast<float>(h) - touch.position.y);
  bool hit = false;
  switch (_clickStep) {
    case 0: hit = x < a && y < a; break;
    case 1: hit = x < a && y > h - a; break;
    case 2: hit = x > w - a && y > h - a; break;
    case 3: hit = x > w - a && y < a; break;
  }
  if (!hit) {
    _clickStep = 0;
    return;
  }
  if (++_clickStep == 4) Activate();
}

void GyroTrackingSetupForTesting::Activate() {
  TestMode = true;
  SetEnabled(false);
  E_OnTestModeStatusChanged(true);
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
