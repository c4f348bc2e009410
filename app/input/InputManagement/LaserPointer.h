#pragma once
// The phone VR-mode head ray. Each physics step LaserPointer casts a ray of at most
// maxLength along its object's forward direction: first against _raycastLayers, and only
// when that hits nothing against _transparentRaycastLayers. The tip (the hit point, or the
// ray's end) is projected by _camera and handed to the VR input module as its pointer
// (LumoraPointerInputModule::LaserPointerInput, origin top-left) in the same step, and the
// hit is published for the VR canvas raycaster (PointerGraphicRaycaster::LaserHit). While
// disabled it casts nothing and its static hit state stays cleared.
//
// LaserRectile is the reticle at the tip: it fades to ShowCursorScale when something is
// hit and to HideCursorScale when nothing is, and takes PressCursorScale at once while the
// screen is pressed on a hit. Sizes are the reticle's uniform local scale. Main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Physics.h"

namespace engine::render {
class Camera;
}

namespace Varnok {
class LumoraPointerInputModule;
}

namespace Varnok::InputManagement {

class LaserRectile : public engine::Component {
 public:
  bool prevHit = false;
  float FadingSpeed = 10;
  float HideCursorScale = 0;
  float ShowCursorScale = 0.005f;
  float PressCursorScale = 0.007f;
  bool duringFadeIn = false, duringFadeOut = false, isPressed = false;
  // The main camera the reticle faces; Camera::main() when unset.
  std::shared_ptr<engine::render::Camera> mainCamera;

  void UpdateSprite(const glm::vec3& position, bool hit);
  void Press();
  void UnPress(bool hit);
  void FadeIn();
  void FadeOut();
  // At once, forgetting the last hit: the next hit fades it in again.
  void Hide();
  bool FadedIn() const;
  bool FadedOut() const;
  float size() const;

 private:
  void SetSize(float s);
  engine::Routine Fade(bool in);
};

class LaserPointer : public engine::Component {
 public:
  static inline std::weak_ptr<LaserPointer> instance;
  static std::shared_ptr<LaserPointer> Instance() {
    auto i = instance.lock();
    return engine::IsAlive(i) ? i : nullptr;
  }
  static inline bool IsOverObject = false;
  static inline engine::ui::RaycastHit CurrentRaycast;

  // Set in the scene.
  std::shared_ptr<engine::Component> TransparentSpotRaycaster;
  uint32_t _raycastLayers = 0;
  uint32_t _transparentRaycastLayers = 0;
  float maxLength = 10;
  std::shared_ptr<engine::render::Camera> _camera;
  std::shared_ptr<LumoraPointerInputModule> _vrInputModule;
  std::shared_ptr<LaserRectile> cursor;
  std::shared_ptr<engine::Object> laserBeam;
  std::shared_ptr<engine::Object> _rayOrigin;

  glm::vec3 PointerTipPosition{0.0f};
  glm::vec3 PointerTipScreenPosition{0.0f};
  engine::Ray PointerRay;
  bool hasInputFocus = true;
  bool inputWasLost = false, trackingWasLost = false;

  static bool LocalAvatarPointerIsEnabled() { return _localAvatarPointerIsEnabled; }
  static void SetLocalAvatarPointerIsEnabled(bool enabled);

  void Enable(bool beamVisible);
  void Disable();
  void OnInputFocusLost() { inputWasLost = true; }
  void OnInputFocusAcquired() { inputWasLost = false; }
  void OnTrackingLost() { trackingWasLost = true; }
  void OnTrackingAcquired();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  static void ResetStatics();

 private:
  void PublishHit();
  static inline bool _localAvatarPointerIsEnabled = false;
};

}  // namespace Varnok::InputManagement
