#include "DevMode/GyroTrackingSetupForTesting.h"

#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/platform/Input.h"

namespace Varnok {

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

}  // namespace Varnok
