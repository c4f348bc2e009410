#pragma once
// The hidden gyro test mode's switch: while TestMode is on, gaze dwells stay inactive. The
// component switches itself off when the scene starts; while something enables it, four
// corner taps (bottom left, top left, top right, bottom right) or the file
// "/sdcard/gyroInject.txt" turn test mode on for the rest of the run.
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace Varnok {

class GyroTrackingSetupForTesting : public engine::Component {
 public:
  static inline bool TestMode = false;
  static inline engine::Delegate<void(bool)> E_OnTestModeStatusChanged;
  static inline std::string InjectFilePath = "/sdcard/gyroInject.txt";
  int _pixelAreaSize = 150;

  void Start() override { SetEnabled(false); }
  void Update() override;
  int ClickStep() const { return _clickStep; }
  static void ResetStatics() {
    TestMode = false;
    E_OnTestModeStatusChanged.Clear();
    InjectFilePath = "/sdcard/gyroInject.txt";
  }

 private:
  void Activate();
  int _clickStep = 0;
};

}  // namespace Varnok
