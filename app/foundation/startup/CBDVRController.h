#pragma once
// The user's VR choice on the Cardboard edition: asked by the HUD's mode question when a
// gallery opens, applied each time the HUD closes (XR starts in the chosen mode) and left
// when it opens (XR stops). The choice (VRon) holds for the rest of the run; ModeSelected is
// cleared by whoever reads it, so each gallery asks again. Main thread only.
#include <memory>

#include "engine/Object.h"

namespace Varnok {

class Temp;

class CBDVRController : public engine::Component {
 public:
  // The mode-choice dialog and the indicator shown once a mode is chosen (scene; may be unset).
  std::shared_ptr<engine::Object> Dialog, LoadingIcon;
  // The switcher (scene; may be unset, then the HUD changes no mode).
  std::shared_ptr<Temp> VRActivator;
  bool ModeSelected = false;
  static inline bool VRon = false;

  void OnEnable() override;
  // The dialog's two buttons.
  void EnterVR();
  void EnterNonVR();
  void ShowLoadingIcon();
  void ClearModeSelection() { ModeSelected = false; }
  // The HUD opened / closed.
  void FlatMenuOpen();
  void FlatMenuClose();

  static void Reset() { VRon = false; }
};

}  // namespace Varnok
