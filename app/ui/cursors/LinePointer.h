#pragma once
// The simple line pointer of the headset editions. Pointer casts the event system's
// pointer at its input source's position (VRInput: the event camera's centre) once per
// frame, takes the first hit (distance clamped to [0, defaultLength]; no hit draws the full
// length), sets its line's two points from its own position along its forward direction
// and reports the end and whether the hit object lies on interactableMask. Reticle shows
// at that end, closed over an interactable hit and open elsewhere; Interactable tints its
// mesh's material with the pointer's enter, down and exit, and raises OnClick.
// The phone edition places none of them. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::render {
class Camera;
class MeshRenderer;
}  // namespace engine::render

namespace Varnok {

// The UI input source of the line pointer: the event camera's centre, no buttons.
class VRInput : public engine::Component {
 public:
  std::shared_ptr<engine::Object> leftControllerAnchor, rightControllerAnchor, centerEyeAnchor;
  std::shared_ptr<engine::render::Camera> eventCamera;

  glm::vec2 mousePosition() const;
  bool GetMouseButton(int) const { return false; }
  bool GetMouseButtonDown(int) const { return false; }
  bool GetMouseButtonUp(int) const { return false; }
  std::shared_ptr<engine::Object> ControllerAnchor() const { return nullptr; }
};

class Pointer : public engine::Component {
 public:
  float defaultLength = 3;
  std::shared_ptr<VRInput> inputSource;
  uint32_t interactableMask = 0;
  std::function<void(glm::vec3, bool)> OnPointerUpdate;
  // The line's two points, start and end, in world space.
  std::array<glm::vec3, 2> linePositions{};
  std::shared_ptr<engine::Object> currentObject;

  float GetDistance();
  void Update() override;
};

class Reticle : public engine::Component {
 public:
  std::shared_ptr<Pointer> pointer;
  std::shared_ptr<engine::ui::Image> circleRenderer;
  std::string openSprite, closedSprite;

  void UpdateSprite(glm::vec3 position, bool hit);
  void FadeIn() {}
  void FadeOut() {}
  void OnDestroy() override;
  // Binds UpdateSprite to the pointer's updates (what a scene may do).
  void BindToPointer();
};

class Interactable : public engine::Component, public engine::ui::IPointerEnterHandler,
                     public engine::ui::IPointerExitHandler, public engine::ui::IPointerDownHandler,
                     public engine::ui::IPointerUpHandler, public engine::ui::IPointerClickHandler {
 public:
  engine::Color normalColor{1, 1, 1, 1}, enterColor{1, 1, 1, 1}, downColor{1, 1, 1, 1};
  engine::Delegate<void()> OnClick;
  std::shared_ptr<engine::render::MeshRenderer> meshRenderer;

  void Awake() override;
  void OnPointerEnter(engine::ui::PointerEventData&) override { Tint(enterColor); }
  void OnPointerExit(engine::ui::PointerEventData&) override { Tint(normalColor); }
  void OnPointerDown(engine::ui::PointerEventData&) override { Tint(downColor); }
  void OnPointerUp(engine::ui::PointerEventData&) override { Tint(enterColor); }
  void OnPointerClick() override { OnClick(); }

 private:
  void Tint(const engine::Color& c);
};

}  // namespace Varnok
