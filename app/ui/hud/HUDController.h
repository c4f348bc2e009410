#pragma once
// The HUD. Only its open flag exists so far: the HUD itself comes with the user interface.
namespace Varnok {

class HUDController {
 public:
  static inline bool IsHUDOpen = false;
};

}  // namespace Varnok
