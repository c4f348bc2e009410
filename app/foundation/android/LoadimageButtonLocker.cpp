/*
 * Reads the device model once, in Start; a later change is not followed.
 */
#include "foundation/android/LoadimageButtonLocker.h"

#include "foundation/startup/VrDevice.h"

namespace Varnok {

void LoadimageButtonLocker::Start() {
  if (VrDevice::Model == VrDevice::VrModel::Daydream) gameObject()->SetActive(false);
}

}  // namespace Varnok
