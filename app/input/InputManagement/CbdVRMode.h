#pragma once
// Whether the phone runs in VR mode. The input manager names it CBD_VRMode; its VR input
// module reads it too, below the manager.

namespace Varnok::InputManagement {

struct CbdVRMode {
  static inline bool On = false;
};

}  // namespace Varnok::InputManagement
