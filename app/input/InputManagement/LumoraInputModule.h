#pragma once
// The phone VR-mode input modules: the pointer is the laser pointer's tip on the screen
// (LaserPointerInput, written by the laser pointer) and the press is any screen touch,
// handed over by the input manager through CustomControllerButtonState.
//
// LumoraPointerInputModule builds the mouse pointer's data at the laser tip and picks its
// raycast by the closest-raycast rule (greatest sorting order above -100; the first in
// result order on ties). StandaloneLumoraInputModule runs the left button's press, move and
// drag handling on it and keeps the raycast. LumoraInputModule registers itself as
// Instance, turns the press state into pressed / released this frame, copies its raycast
// into the static CurrentRaycastResult, and re-enables itself when disabled in VR mode.
// Main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"

namespace engine::render {
class Camera;
}

namespace Varnok {

class LumoraPointerInputModule : public engine::ui::PointerInputModule {
 public:
  glm::vec2 LaserPointerInput{0.0f};

  struct MouseButtonState {
    std::shared_ptr<engine::ui::PointerEventData> data;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
  };
  virtual MouseButtonState GetMousePointerEventData(int id);
  // The laser's pointer acts wherever the screen is touched: what it points at.
  engine::ui::RaycastResult PressTargetAt(glm::vec2 screenPoint) override;
  bool PressesUnderTheFinger() const override { return false; }
  static engine::ui::RaycastResult SortAndFindClosestRaycast(const std::vector<engine::ui::RaycastResult>& results);
};

class StandaloneLumoraInputModule : public LumoraPointerInputModule {
 public:
  // The standard module settings, kept at their defaults (no navigation is processed).
  std::string horizontalAxis = "Horizontal", verticalAxis = "Vertical";
  std::string submitButton = "Submit", cancelButton = "Cancel";
  float inputActionsPerSecond = 10, repeatDelay = 0.5f;

  engine::ui::RaycastResult CurrentRaycastResult;
  void ProcessMouseEvent(int id);
  std::shared_ptr<engine::Object> focusedObject() const { return focused_.lock(); }

 private:
  std::weak_ptr<engine::Object> focused_;
};

class LumoraInputModule : public StandaloneLumoraInputModule {
 public:
  static inline std::weak_ptr<LumoraInputModule> instance;
  static std::shared_ptr<LumoraInputModule> Instance() {
    auto i = instance.lock();
    return engine::IsAlive(i) ? i : nullptr;
  }
  // The static copy the input manager reads.
  static inline engine::ui::RaycastResult CurrentRaycastResult;

  std::shared_ptr<engine::render::Camera> mainEventCamera;
  uint32_t raycastLayerMask = 1u << 5;  // the layer "UI"
  bool pressedDown = false;
  bool pressedLastFrame = false;

  static bool CustomControllerButtonState();
  static void SetCustomControllerButtonState(bool pressed);

  void Awake() override;
  void OnDisable() override;
  void Process(const engine::ui::PointerFrame& frame) override;
  MouseButtonState GetMousePointerEventData(int id) override;
  // The frame press state: pressed now and not at the last processing, or the reverse.
  MouseButtonState CustomRayFramePressedState() { return GetMousePointerEventData(kMouseLeftId); }

  static void ResetStatics() {
    instance.reset();
    CurrentRaycastResult = {};
  }
};

}  // namespace Varnok
