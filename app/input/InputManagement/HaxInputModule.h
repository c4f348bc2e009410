#pragma once
// The flat-mode input module: two pointers at once, the screen-centre pointer (id 42) at the
// centre cursor's point and the touch pointer (id 43) under the finger. At each press it
// decides which one acts for the whole touch: the centre pointer when the centre cursor
// rests on an object not tagged "IgnoreByHaxCenterPointer" (a tap anywhere then clicks what
// the cursor is on), else the touch pointer. Between touches the centre pointer alone is
// processed (hover under the cursor) while UseCenterPointer is on. The raycast of the
// pointer processed last is kept in CurrentRaycastResult for the input manager.
// Touch 0 of engine::Input is the touch; an indirect touch counts as none. Main thread only.
#include <glm/glm.hpp>

#include "engine/ui/EventSystem.h"

namespace Varnok {

class HaxInputModule : public engine::ui::PointerInputModule {
 public:
  static constexpr int kCenterPointerId = 42, kTouchPointerId = 43;
  static constexpr const char* kIgnoreTag = "IgnoreByHaxCenterPointer";

  bool UseCenterPointer = true;
  bool UseTouchPointer = true;
  // The centre pointer's screen point; the flat-mode centre cursor writes it every frame.
  static inline glm::vec2 _centerPosOverride{10.0f, 10.0f};
  static inline engine::ui::RaycastResult CurrentRaycastResult;

  void Awake() override { _centerPosOverride = {10.0f, 10.0f}; }
  void Process(const engine::ui::PointerFrame& frame) override;
  // As a press decides: the centre pointer's target when it takes the press, else the touch's.
  engine::ui::RaycastResult PressTargetAt(glm::vec2 screenPoint) override;
  // A developer tool calls it; there is nothing to print.
  void PrintState() {}

  bool processingTouchPointer() const { return _processingTouchPointer; }
  bool processingCenterPointer() const { return _processingCenterPointer; }

  static void ResetStatics() {
    _centerPosOverride = {10.0f, 10.0f};
    CurrentRaycastResult = {};
  }

 private:
  bool _processingTouchPointer = false;
  bool _processingCenterPointer = false;
};

}  // namespace Varnok
