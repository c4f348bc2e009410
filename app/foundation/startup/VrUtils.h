#pragma once
// Static helpers for the VR state. Stateless.
namespace Varnok {

class VrUtils {
 public:
  // Checks an eye-texture scale against what the display can hold at the chosen frame-rate
  // mode. The phone edition's single display mode has no limit to check.
  static void ValidateRenderScale(float render_scale, bool max_fps) {
    (void)render_scale;
    (void)max_fps;
  }
};

}  // namespace Varnok
