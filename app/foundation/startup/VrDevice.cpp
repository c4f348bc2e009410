/*
 * Answers questions about device models from the model number and the shared VR flag, and switches
 * the XR device in a routine spread over two frames.
 */
#include "foundation/startup/VrDevice.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "foundation/startup/Temp.h"

namespace Varnok {

bool VrDevice::VrModeEnabled() { return Temp::_VRMode; }

bool VrDevice::UsesMockedAvatar(VrModel model) {
  return model == VrModel::NonVRWin || (model == VrModel::OculusRift && !VrModeEnabled());
}

bool VrDevice::SupportAvatars(std::optional<VrModel> model) {
  int m = static_cast<int>(model.value_or(VrModel::Cardboard));
  if (m < 0 || m > 9)
    throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'vrModel') Actual value was " +
                            std::to_string(m) + ".");
  // The mask 678 is 512+128+32+4+2, so bits 1, 2, 5, 7 and 9 are set: OculusRift (2) gives true,
  // Cardboard (3) false.
  return (678 >> m) & 1;
}

engine::Routine VrDevice::LoadVrDevice(std::string newDevice) {
  if (engine::Application::isEditor()) co_return;
  auto orientation = engine::Screen::orientation();
  if (newDevice != engine::XRSettings::loadedDeviceName()) engine::XRSettings::LoadDeviceByName(newDevice.c_str());
  co_await engine::NextFrame{};
  // Put back a frame after the load request, and only when the requested device really became the
  // loaded one.
  if (newDevice == engine::XRSettings::loadedDeviceName()) engine::Screen::SetOrientation(orientation);
  co_await engine::NextFrame{};
}

}  // namespace Varnok
