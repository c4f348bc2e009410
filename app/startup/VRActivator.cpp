/*
 * Stores the answer to the VR question in the player preferences and runs XR loading as routines
 * that wait frame by frame. The dialog handlers only write the preference; StartXR and LoadDevice
 * have to be run separately.
 */
#include "startup/VRActivator.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"
#include "engine/Wait.h"
#include "engine/platform/XR.h"
#include "ui/widgets/YesNoDialogBox.h"

namespace Varnok {

void VRActivator::SubscribeToDialogBoxEvents() {
  if (!VRActivationDialogBox) return;
  // The dialog stores the handlers, so a strong reference here would keep this component alive as
  // long as the dialog.
  std::weak_ptr<VRActivator> weak = std::static_pointer_cast<VRActivator>(shared_from_this());
  VRActivationDialogBox->OnYesButtonClicked.Add([weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->SetVRActive();
  });
  VRActivationDialogBox->OnNoButtonClicked.Add([weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->SetVRInactive();
  });
}

void VRActivator::SetVRActive() { engine::PlayerPrefs::SetInt(VR_ACTIVATION_KEY, 1); }
void VRActivator::SetVRInactive() { engine::PlayerPrefs::SetInt(VR_ACTIVATION_KEY, 0); }

engine::Routine VRActivator::StartXR() {
  engine::Log::Debug("Initializing XR...");
  auto* manager = engine::xr::XRManager::Instance();
  if (!manager) co_return;
  co_await manager->InitializeLoader();
  // The manager is fetched again on each pass because it may disappear during a wait; the loop
  // then ends and no error is logged.
  while ((manager = engine::xr::XRManager::Instance()) && !manager->isInitializationComplete()) {
    engine::Log::Debug("Initializing XR... in progress");
    co_await engine::NextFrame{};
  }
  if (manager && !manager->activeLoader()) engine::Log::Error("Initializing XR Failed.");
}

engine::Routine VRActivator::LoadDevice(std::string newDevice) {
  const auto orientation = engine::Screen::orientation();
  if (newDevice != engine::XRSettings::loadedDeviceName()) {
    engine::XRSettings::LoadDeviceByName(newDevice.c_str());
    co_await engine::NextFrame{};
  }
  // If the requested device did not load, the names differ and the orientation is left alone.
  if (newDevice == engine::XRSettings::loadedDeviceName()) engine::Screen::SetOrientation(orientation);
}

}  // namespace Varnok
