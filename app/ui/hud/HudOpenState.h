#pragma once
// Whether the HUD is open. The HUD controller names it IsHUDOpen and keeps it; the menus it
// opens and closes read it without needing the controller.

namespace Varnok {

struct HudOpenState {
  static inline bool IsOpen = false;
};

}  // namespace Varnok
