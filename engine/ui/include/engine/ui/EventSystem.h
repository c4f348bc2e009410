#pragma once
// From a pointer at a pixel to enter, exit, press, release, click and drag events.
//
// Raycasters find what lies under a pointer: a GraphicRaycaster the graphics of its canvas
// (screen-space canvases by rect, world-space canvases by a ray from their event camera),
// a PhysicsRaycaster the colliders of the scene (engine/ui/Physics.h). EventSystem::
// RaycastAll asks every active raycaster and orders the hits in the standard result order
// (RaycastComparer): between raycasters the event cameras' depth (higher first), then the
// raycasters' sort-order and render-order priorities (screen-space canvases have their
// sorting order, everything else the lowest); then sorting layer and sorting order (higher
// first), then depth inside one raycaster (drawn later first), then distance (nearer
// first), then the index a raycaster gave its hit.
//
// The platform's input pump hands each frame's pointer to EventSystem::Dispatch, which
// runs the current input module: the first enabled module that asks to be active (else
// the first enabled one); a change of module deactivates the old one first. Input modules
// keep one PointerEventData per pointer id; PointerInputModule has the standard press,
// release, move and drag handling every module builds on. Events go to the components
// implementing the handler interfaces below; press, click and drag look for a handler on
// the hit object, else on its nearest ancestor; enter and exit are sent to every object
// from the hit object up to the first ancestor shared with the previous one.
// Screen points are pixels with the origin at the top left. Main thread only.
#include <climits>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

class BaseRaycaster;

struct RaycastResult {
  std::shared_ptr<Object> gameObject;
  std::shared_ptr<BaseRaycaster> module;
  float distance = 0;
  float index = 0;
  int depth = 0;
  int sortingGroupID = 0, sortingGroupOrder = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  glm::vec3 worldPosition{0.0f};
  glm::vec3 worldNormal{0.0f};
  glm::vec2 screenPosition{0.0f};
  int displayIndex = 0;

  bool isValid() const { return module != nullptr && gameObject != nullptr; }
  void Clear() { *this = RaycastResult{}; }
};

// True when lhs comes before rhs in the standard result order.
bool RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData {
 public:
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
  glm::vec2 scrollDelta{0.0f};
  InputButton button = InputButton::Left;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::shared_ptr<Object> pointerEnter;
  std::shared_ptr<Object> pointerPress;     // the object whose handler took the press
  std::shared_ptr<Object> rawPointerPress;  // the object hit by the press
  std::shared_ptr<Object> pointerDrag;
  std::vector<std::shared_ptr<Object>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  double clickTime = 0;
  bool used = false;

  bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
  // Keeps position, delta and press position; clears the per-frame use flag.
  void Reset() { used = false; }
  void Use() { used = true; }
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Sent to the selected object once per module step.
class IUpdateSelectedHandler {
 public:
  virtual ~IUpdateSelectedHandler() = default;
  virtual void OnUpdateSelected() = 0;
};
// A component on a graphic's object (or above it, up to its canvas) that can refuse hits.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(glm::vec2 screenPoint, const std::shared_ptr<render::Camera>& eventCamera) = 0;
};

// The first live, enabled component implementing T on the object (active ones only).
template <class T>
std::shared_ptr<T> HandlerOn(const std::shared_ptr<Object>& object) {
  if (!IsAlive(object) || !object->activeInHierarchy()) return nullptr;
  for (auto& c : object->components()) {
    if (!c->alive() || !c->enabled()) continue;
    if (auto h = std::dynamic_pointer_cast<T>(c)) return h;
  }
  return nullptr;
}
// Every live, enabled component implementing T on the object, in component order.
template <class T>
std::vector<std::shared_ptr<T>> HandlersOn(const std::shared_ptr<Object>& object) {
  std::vector<std::shared_ptr<T>> out;
  if (!IsAlive(object) || !object->activeInHierarchy()) return out;
  for (auto& c : object->components()) {
    if (!c->alive() || !c->enabled()) continue;
    if (auto h = std::dynamic_pointer_cast<T>(c)) out.push_back(h);
  }
  return out;
}
// The object itself when it has a handler T, else its nearest ancestor that has one.
template <class T>
std::shared_ptr<Object> GetEventHandler(const std::shared_ptr<Object>& object) {
  for (auto o = object; o; o = o->parent())
    if (HandlerOn<T>(o)) return o;
  return nullptr;
}

class BaseRaycaster : public Component {
 public:
  virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
  // The camera whose rays this raycaster casts; none for screen-space canvases.
  virtual std::shared_ptr<render::Camera> eventCamera() const { return nullptr; }
  virtual int sortOrderPriority() const { return INT_MIN; }
  virtual int renderOrderPriority() const { return INT_MIN; }
  // Whether RaycastAll asks this raycaster (it is active and enabled by default).
  virtual bool IsActive() const { return isActiveAndEnabled(); }
};

// The camera a world-space raycaster casts from when none is given: the main camera, else
// the first enabled camera that draws into the frame.
std::shared_ptr<render::Camera> DefaultEventCamera();

class GraphicRaycaster : public BaseRaycaster {
 public:
  // Graphics facing away from the event camera are skipped when set.
  bool ignoreReversedGraphics = false;

  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  // The hits at a screen point (convenience for a pointer at that position).
  void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results);
  std::shared_ptr<render::Camera> eventCamera() const override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;
};

// One frame of the pointer (mouse or first touch).
struct PointerFrame {
  glm::vec2 position{0.0f};
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  bool held = false;      // is down after this frame's events
};

class EventSystem;

class BaseInputModule : public Component {
 public:
  virtual void Process(const PointerFrame& pointer) = 0;
  virtual bool ShouldActivateModule() const { return isActiveAndEnabled(); }
  virtual void ActivateModule() {}
  virtual void DeactivateModule() {}
  // What a press at this screen point would act on, as this module would raycast it:
  // by default the first hit there; a module whose pointer is not the touch (a gaze, a
  // centre cursor) answers for its own pointer.
  virtual RaycastResult PressTargetAt(glm::vec2 screenPoint);
  // False for a module whose pointer is not under the finger (a gaze pointer).
  virtual bool PressesUnderTheFinger() const { return true; }
  // Sorted hits at the data's position (RaycastAll).
  static std::vector<RaycastResult> RaycastAllFor(const PointerEventData& data);
  // The first hit that has an object, else an empty result.
  static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);
};

class PointerInputModule : public BaseInputModule {
 public:
  static constexpr int kMouseLeftId = -1, kMouseRightId = -2, kMouseMiddleId = -3, kFakeTouchesId = -4;

  // The data of that pointer; created (and `created` set) when missing and asked for.
  std::shared_ptr<PointerEventData> GetPointerData(int id, bool create, bool* created = nullptr);
  void RemovePointerData(const std::shared_ptr<PointerEventData>& data);
  std::shared_ptr<PointerEventData> FindPointerData(int id) const;
  void DeactivateModule() override;

 protected:
  // Standard handling of a press or release of the data's pointer at its current raycast.
  void ProcessTouchPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, const std::shared_ptr<Object>& newEnter);
  // Clears the selection when the press went somewhere else.
  void DeselectIfSelectionChanged(const std::shared_ptr<Object>& currentOverGo);
  // Moves the data to `position` (delta from the old position; none for new data) and
  // raycasts it; returns the sorted hits.
  std::vector<RaycastResult> UpdatePointer(PointerEventData& data, glm::vec2 position, bool created);

  std::map<int, std::shared_ptr<PointerEventData>> pointerData_;
};

// The desktop's standard module: the pointer of each frame as mouse pointer -1.
class StandaloneInputModule : public PointerInputModule {
 public:
  void Process(const PointerFrame& pointer) override;
};

class EventSystem : public Component {
 public:
  int pixelDragThreshold = 10;

  // The first live, active and enabled EventSystem; none when there is none.
  static std::shared_ptr<EventSystem> current();
  static std::vector<RaycastResult> RaycastAll(const PointerEventData& data);
  static std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
  // The module that runs: the first enabled one asking to be active, else the first enabled.
  std::shared_ptr<BaseInputModule> currentInputModule() const;
  static void Dispatch(const PointerFrame& pointer);

  // Whether the application has focus (the event system's modules skip their step without).
  bool isFocused() const { return focused_; }
  void OnApplicationFocus(bool focused) override { focused_ = focused; }

  std::shared_ptr<Object> currentSelectedGameObject() const { return selected_.lock(); }
  std::shared_ptr<Object> firstSelectedGameObject;
  void SetSelectedGameObject(const std::shared_ptr<Object>& selected) { selected_ = selected; }

 private:
  bool focused_ = true;
  std::weak_ptr<Object> selected_;
  mutable std::weak_ptr<BaseInputModule> active_;
};

}  // namespace engine::ui

// Buttons build on the handler interfaces above; kept reachable through this header.
#include "engine/ui/Button.h"
