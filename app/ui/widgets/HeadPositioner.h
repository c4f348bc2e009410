#pragma once
// Turns the camera rig under a black cover: FadeOutRotateFadeIn fades the screen fader on
// the main camera to black, turns its own object to yaw `angle` (degrees; pitch and roll
// 0), calls the callback and fades back, so no frame shows the turn. The fader is the one
// the scene sets, else the one on the main camera at start. Main thread only.
#include <functional>
#include <memory>

#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class ScreenFader;

class HeadPositioner : public MonoSingleton<HeadPositioner> {
 public:
  struct EventArgs {
    float ViewCorrectionAngle = 0;
  };
  static inline std::weak_ptr<ScreenFader> _fader;

  bool IsViewCorrectionApplied() const { return m_viewCorrectionApplied; }
  void ResetAnchor();
  void FadeOutRotateFadeIn(float angle, std::function<void()> e_fadedIn = nullptr);
  float GetPlayerTransformRotation() const;

  void Start() override;
  static void ResetStatics() { _fader.reset(); }

 private:
  bool m_viewCorrectionApplied = false;
};

}  // namespace Varnok
