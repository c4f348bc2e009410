#pragma once
// From a pointer at a pixel to a click.
//
// A GraphicRaycaster on a canvas hits the graphics under a screen point: active, enabled,
// raycastTarget set, under canvas groups that block raycasts, and whose rect contains the
// point. EventSystem::RaycastAll orders the hits of every raycaster topmost first: higher
// canvas sortingOrder first, then later in hierarchy order (drawn later) first.
//
// The platform's input pump hands each frame's pointer to EventSystem::Dispatch, which
// passes it to the current input module: the first enabled BaseInputModule on the
// current EventSystem's object. StandaloneInputModule clicks the click handler (the hit
// object's, else its nearest ancestor's) when the pointer is pressed and released over the
// same handler. Without an event system or an enabled module nothing is dispatched.
// Main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

struct RaycastResult {
  std::shared_ptr<Object> gameObject;
  std::shared_ptr<Graphic> graphic;
  int sortingOrder = 0;
  int depth = 0;  // hierarchy (draw) order inside the canvas
};

class GraphicRaycaster : public Component {
 public:
  // Hits of this raycaster's canvas, unordered.
  void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const;
};

// One frame of the pointer (mouse or first touch).
struct PointerFrame {
  glm::vec2 position{0.0f};
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  bool held = false;      // is down after this frame's events
};

class BaseInputModule : public Component {
 public:
  virtual void Process(const PointerFrame& pointer) = 0;
};

class StandaloneInputModule : public BaseInputModule {
 public:
  void Process(const PointerFrame& pointer) override;

 private:
  std::weak_ptr<IPointerClickHandler> pressed_;
};

class EventSystem : public Component {
 public:
  // The first live, active and enabled EventSystem; none when there is none.
  static std::shared_ptr<EventSystem> current();
  static std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
  // The first enabled input module on this object.
  std::shared_ptr<BaseInputModule> currentInputModule() const;
  static void Dispatch(const PointerFrame& pointer);
};

}  // namespace engine::ui
