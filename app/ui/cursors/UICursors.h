#pragma once
// UI cursors and pointers.
//
// CursorController: a spinning cursor placed at the UI hit of a pointer event (PlaceCursor,
// called by whatever owns the pointer): in front of the event camera at the hit distance
// plus the near plane, looking along the target's forward, turned about its own z axis at
// CursorAngularVelocity degrees per second of game time. It shows only while ShowCursor and
// a target exist; entering the "HUD" state shows it again as isCursorActive says, leaving
// it hides it.
//
// UIDragController: on a draggable UI element, a press held still longer than
// inputNonDragHoldTreshold (unscaled seconds) becomes an ordinary press of the input
// manager, one that starts dragging first stays a drag of the element; with XR on every
// press is passed on at once.
//
// MouseCursor picks the desktop cursor texture by screen height; nothing applies it.
// Main thread only.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok::UI {

// A UI event carrying one pointer event (listeners set in the scene).
using PointerDataEvent = engine::Delegate<void(engine::ui::PointerEventData&)>;

class CursorController : public engine::Component {
 public:
  std::shared_ptr<engine::Object> CursorObject;
  float CursorAngularVelocity = 20;
  bool ShowCursor = true;
  bool isCursorActive = true;

  void Activate(bool active) { ShowCursor = isCursorActive = active; }
  void PlaceCursor(const engine::ui::PointerEventData& pointerData);
  void Start() override;
};

class UIDragController : public engine::Component, public engine::ui::IPointerDownHandler,
                         public engine::ui::IPointerUpHandler, public engine::ui::IDragHandler {
 public:
  bool trackInputHoldTime = false;
  bool isDragging = false;
  float inputHoldTime = 0;
  float inputNonDragHoldTreshold = 0.3f;
  PointerDataEvent OnDragEvent;

  void OnDown();
  void OnUp();
  void OnDrag(engine::ui::PointerEventData* data);

  void OnPointerDown(engine::ui::PointerEventData&) override { OnDown(); }
  void OnPointerUp(engine::ui::PointerEventData&) override { OnUp(); }
  void OnDrag(engine::ui::PointerEventData& data) override { OnDrag(&data); }
  void Update() override;
};

}  // namespace Varnok::UI

namespace Varnok {

class MouseCursor : public MonoSingleton<MouseCursor> {
 public:
  std::string cursorL, cursorM, cursorS;
  bool isInteractive = false;
  std::string cursor;
  static void ShowInteractiveCursor(bool) {}
  void Start() override;
};

}  // namespace Varnok
