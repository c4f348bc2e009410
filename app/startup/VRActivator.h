#pragma once
// Asks whether to activate VR (the answer is stored as 1 or 0 under "ActivateVR") and can
// bring up the XR loader or switch the XR device on its own. The phone edition's scenes do
// not carry it: the VR-mode switch (Temp) does this work there. Main thread only.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Varnok {

class YesNoDialogBox;

class VRActivator : public engine::Component {
 public:
  static constexpr const char* VR_ACTIVATION_KEY = "ActivateVR";
  std::shared_ptr<YesNoDialogBox> VRActivationDialogBox;

  void SubscribeToDialogBoxEvents();
  void SetVRActive();
  void SetVRInactive();
  // Initialises the loader and waits for it; logs an error when no loader came up. Starts
  // no subsystem.
  engine::Routine StartXR();
  // Loads the XR device of that name (when another is loaded), then restores the screen
  // orientation read at the start once the device is the one asked for.
  engine::Routine LoadDevice(std::string newDevice);
};

}  // namespace Varnok
