#pragma once
// The HUD. Only its open flag exists so far: the HUD itself comes with the user interface.
#include "foundation/Settings/SettingsManager.h"

namespace Varnok {

class HUDController {
 public:
  static inline bool IsHUDOpen = false;

  // Tells the settings whether the HUD is open (the app does this at start).
  static void ConnectSettings() {
    SettingsManager::SetHUDOpenSource([] { return IsHUDOpen; });
  }
  static void Reset() { IsHUDOpen = false; }
};

}  // namespace Varnok
