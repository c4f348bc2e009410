#pragma once
// The phone's VR-mode flag: true while VR mode is on (and while the HUD is open after VR).
namespace Varnok {
struct Temp {
  static inline bool _VRMode = false;
  static void Reset() { _VRMode = false; }
};
}  // namespace Varnok
