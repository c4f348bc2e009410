#pragma once
// Static helpers for the VR state. Stateless but for the VR-mode source, which the app
// connects to the camera rig's flag (unset: not in VR mode).
#include "engine/Seam.h"
#include <functional>

#include "engine/Routine.h"
#include "engine/Wait.h"

namespace Varnok {

class VrUtils {
 public:
  static inline engine::Seam<bool()> VrModeSource{"VrUtils::VrModeSource"};
  // CameraController.VRMode.
  static bool IsVrMode() { return VrModeSource && VrModeSource(); }
  // The phone edition keeps the display's frequency: the routine only waits a frame.
  static engine::Routine SetFrequency(bool maxFpsEnabled) {
    (void)maxFpsEnabled;
    co_await engine::NextFrame{};
  }
  // Checks an eye-texture scale against what the display can hold at the chosen frame-rate
  // mode. The phone edition's single display mode has no limit to check.
  static void ValidateRenderScale(float render_scale, bool max_fps) {
    (void)render_scale;
    (void)max_fps;
  }
  static void Reset() { VrModeSource = nullptr; }
};

}  // namespace Varnok
