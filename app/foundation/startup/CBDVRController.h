#pragma once
// The user's VR choice on the Cardboard edition, asked when a gallery opens. The question
// and the switching come with the VR-mode work; here the choice is kept.
#include "engine/Object.h"

namespace Varnok {

class CBDVRController : public engine::Component {
 public:
  bool VRon = false;
  bool ModeSelected = false;

  void SelectMode(bool vr) {
    VRon = vr;
    ModeSelected = true;
  }
  void ClearModeSelection() { ModeSelected = false; }
};

}  // namespace Varnok
