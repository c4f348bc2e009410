#pragma once
// The device model this build serves (a build constant) and what other parts ask of it.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Routine.h"

#ifndef VIEWER_VR_MODEL
#define VIEWER_VR_MODEL Cardboard
#endif

namespace Varnok {

class VrDevice {
 public:
  enum class VrModel : int32_t {
    Unknown = 0, GearVR = 1, OculusRift = 2, Cardboard = 3, Daydream = 4,
    OculusGO = 5, HTCVive = 6, NonVRWin = 7, Web = 8, OculusQuest = 9
  };
  static constexpr const char* VR_SDK_NAME_CARDBOARD = "cardboard";
  static constexpr const char* VR_SDK_NAME_DAYDREAM = "daydream";
  static constexpr const char* VR_SDK_NAME_OCULUS = "Oculus";

  static constexpr VrModel Model = VrModel::VIEWER_VR_MODEL;

  static bool VrModeEnabled();
  static bool IsMirageSolo() { return false; }
  static bool IsNonVRWinClient() { return Model == VrModel::NonVRWin; }
  static bool UsesMockedAvatar() { return false; }
  static bool UsesMockedAvatar(VrModel model);
  // Without a model: the build's. Throws std::out_of_range ("vrModel") outside 0..9.
  static bool SupportAvatars(std::optional<VrModel> model = std::nullopt);
  // Switches the XR device by name, keeping the screen orientation.
  static engine::Routine LoadVrDevice(std::string newDevice);
};

}  // namespace Varnok
