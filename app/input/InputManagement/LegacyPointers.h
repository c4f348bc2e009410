#pragma once
// Pointers beside the phone's head ray that the headset editions had: RadialPointer, a
// second ray from a given origin whose results nobody reads; OldCustomLaserPointer, an
// earlier line-drawing pointer with no transform to cast from, so it only hides its line;
// LaserPointerActivator, whose operations do nothing; and HaxedLaserPointerEventData, pointer
// event data that also names the object it is over. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Physics.h"

namespace engine::render {
class Camera;
class LineRenderer;
}  // namespace engine::render

class RadialPointer : public engine::Component {
 public:
  std::shared_ptr<engine::Object> _rayOrigin;
  engine::Ray PointerRay;
  bool IsOverObject = false;
  uint32_t _raycastLayers = 0;
  float maxLength = 10;
  std::shared_ptr<engine::render::Camera> _camera;
  glm::vec3 PointerTipPosition{0.0f};
  glm::vec3 PointerTipScreenPosition{0.0f};
  engine::ui::RaycastHit HitObject;

  void Update() override;
};

class OldCustomLaserPointer : public engine::Component {
 public:
  static inline std::weak_ptr<OldCustomLaserPointer> instance;
  static std::shared_ptr<OldCustomLaserPointer> Instance() {
    auto i = instance.lock();
    return engine::IsAlive(i) ? i : nullptr;
  }
  static bool HasInstance() { return Instance() != nullptr; }
  static inline bool ForceDisable = false;
  static inline engine::ui::RaycastHit RaycastHit;

  std::shared_ptr<engine::Object> leftHandAnchor, rightHandAnchor, centerEyeAnchor, RadialAnchor;
  float _maxRayDistance = 500;
  uint32_t _raycastLayers = 0;
  std::shared_ptr<engine::render::Camera> _camera;
  engine::Delegate<void(const engine::Ray&, const engine::ui::RaycastHit&)> RaycastHitCallback;
  glm::vec3 PointerTipPosition{0.0f};
  glm::vec3 PointerTipScreenPosition{0.0f};
  engine::Ray PointerRay;
  bool IsOverObject = false;
  bool HasHands = false;
  // The transform to cast from; no edition that builds this pointer sets it.
  std::shared_ptr<engine::Object> Pointer;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool focused) override;
  void Update() override;

  static void ResetStatics() {
    instance.reset();
    ForceDisable = false;
    RaycastHit = {};
  }

 private:
  void ShowLine(bool shown);
  std::shared_ptr<engine::render::LineRenderer> line_;
};

namespace Varnok::InputManagement {

class LaserPointerActivator : public engine::Component {
 public:
  static inline bool ForceActive = false;
  static constexpr float ControllerWakeThreshold = 1.5f;
  static constexpr float ControllerKeepAwakeThreshold = 1.5f;
  static void ResetStatics() { ForceActive = false; }
};

}  // namespace Varnok::InputManagement

class HaxedLaserPointerEventData : public engine::ui::PointerEventData {
 public:
  std::shared_ptr<engine::Object> current;
  void Reset() {
    current.reset();
    engine::ui::PointerEventData::Reset();
  }
};
