#pragma once
// Small developer aids: the frame-rate labels of the developer panel's FPS box, the input
// state print of the flat-mode module, and the component that turns a target by the
// injected rotation. The gyro test-mode switch is in GyroTrackingSetupForTesting.h.
#include <memory>
#include <string>

#include "DevMode/GyroTrackingSetupForTesting.h"
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace Varnok {
class HaxInputModule;

class FpsViewer : public engine::Component {
 public:
  float fpsLabelRefreshRate = 2;
  std::shared_ptr<engine::ui::Text> fpsLabel, fpsAverageLabel;

  static std::string GetLabelColor(float fps);
  void Awake() override { fpsLabelRefreshTimer = 1.0f / fpsLabelRefreshRate; }
  void Update() override;

 private:
  float fpsLabelRefreshTimer = 0.5f;
  float fpsLabelRefreshCounter = 0;
};

class InputDebug : public engine::Component {
 public:
  std::shared_ptr<HaxInputModule> _haxModule;
  void Update() override;
};

// Applies each newly injected rotation (Euler degrees) to the target's local rotation.
class InjectedRotationApplier : public engine::Component {
 public:
  std::shared_ptr<engine::Object> target;
  void Update() override;

 private:
  uint64_t _applied = 0;
};

}  // namespace Varnok
