#pragma once
// The hidden gyro test mode's switch: while TestMode is on, gaze dwells stay inactive.
// Only the switch's state lives here; nothing turns it on in this build.
#include "engine/Delegate.h"

namespace Varnok {

struct GyroTrackingSetupForTesting {
  static inline bool TestMode = false;
  static inline engine::Delegate<void(bool)> E_OnTestModeStatusChanged;
  static void ResetStatics() {
    TestMode = false;
    E_OnTestModeStatusChanged = {};
  }
};

}  // namespace Varnok
