#pragma once
// Where the user points, drawn.
//
// NonVRCenterCursor: the flat-mode cursor fixed in front of the camera. Every frame it hands
// its screen point to the flat input module's centre pointer and casts a ray (at most 10
// units, _raycastLayers) along its forward direction; it fades its uniform scale towards
// ShowCursorScale while the ray hits something and towards HideCursorScale otherwise, one
// routine per fade, a new fade stopping the running one. While the HUD is open it fades
// out and forgets the last hit, so closing the HUD over an object fades it in again.
// Faded in and out compare whole ten-thousandths of the scale.
//
// Pano::Pointer: the reticle of the pano scene, a canvas with an image. It sits at the
// laser pointer's tip while the laser is on, else along the head's view at the input
// manager's hit distance, faces the camera and scales with that distance. It shows while
// the laser reports a hit (or ForceVisible is set) and the radial menu is closed; changes
// fade over fadeDuration. Paused apps and the NonVRWin model never show it.
// Main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

namespace engine::render {
class Camera;
}

namespace Varnok {

class NonVRCenterCursor : public engine::Component {
 public:
  float FadingSpeed = 10;
  float HideCursorScale = 0;
  float ShowCursorScale = 0.0004f;
  float PressCursorScale = 0.0002f;
  bool duringFadeIn = false, duringFadeOut = false;
  bool prevWasOverObject = false;
  engine::Ray PointerRay;
  uint32_t _raycastLayers = 0;
  // The camera that projects the cursor; Camera::main() when unset.
  std::shared_ptr<engine::render::Camera> mainCamera;

  bool FadedIn() const;
  bool FadedOut() const;
  void FadeIn();
  void FadeOut();
  // At once, forgetting the last hit: the next ray that hits fades it in again.
  void Hide();
  void LerpSizeToValue(float scaleTarget);
  float scale() const;

  void Start() override;
  void Update() override;

 private:
  std::shared_ptr<engine::render::Camera> Cam() const;
  void PublishScreenPoint();
  engine::Routine Fade(bool in);
};

namespace Pano {

class Pointer : public engine::Component {
 public:
  // Show the reticle even when nothing is hit (the analytics question is pending).
  static inline bool ForceVisible = false;

  std::shared_ptr<engine::render::Camera> mainCamera;
  std::shared_ptr<engine::Object> head;
  float fadeDuration = 0.2f;
  float scaleMultiplier = 1;
  bool shouldScalePointer = true;
  // Lock the desktop mouse cursor at start.
  bool shouldLockCursor = false;
  std::shared_ptr<engine::ui::CanvasGroup> _canvasGroup;

  bool isVisible() const { return _isVisible; }
  bool forceInactive() const { return _forceInactive; }
  std::shared_ptr<engine::ui::Image> pointerImage() const { return _pointerImage; }
  // Nothing to deactivate in this build.
  void TestIfShouldBeDeactivated() {}
  void TestIfCursorShouldBeLocked();

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override { _forceInactive = paused; }

  static void ResetStatics() { ForceVisible = false; }

 private:
  void FadeTo(float alpha);
  engine::Routine CrossFade(float alpha);
  std::shared_ptr<engine::ui::Image> _pointerImage;
  std::shared_ptr<engine::ui::Tween> _tween;
  engine::Coroutine _fade;
  glm::vec3 _initialScale{1.0f};
  bool _isVisible = false, _forceInactive = false;
};

}  // namespace Pano
}  // namespace Varnok
