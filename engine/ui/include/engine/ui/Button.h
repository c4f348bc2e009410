#pragma once
// Clickable UI. A component that implements IPointerClickHandler receives clicks from the
// event system (pointer pressed and released over it) and from ExecuteClick (a click on a
// named object). Button raises onClick while it is interactable: its own flag and every
// canvas group above it agree. Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  // False: a click is refused (for example a non-interactable button).
  virtual bool IsClickable() const { return true; }
  virtual void OnPointerClick() = 0;
};

// A selectable keeps a selection state from the pointer over it and its interactability:
// Disabled while not interactable, else Pressed while a press that started on it is held
// over it, Highlighted while the pointer is over it, else Normal. DoStateTransition gets the
// state on every pointer event and SetInteractable call (also when unchanged), and on a
// change noticed in Update (the flag written directly, a canvas group, activation).
enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  bool interactable = true;
  // The own flag, the canvas groups above, and the object being active.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const { return state_; }
  void SetInteractable(bool value);

  void OnPointerEnter(PointerEventData&) override;
  void OnPointerExit(PointerEventData&) override;
  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override;
  void Awake() override;
  void Update() override { Evaluate(false, false); }

 protected:
  virtual void DoStateTransition(SelectionState /*state*/, bool /*instant*/) {}
  void Evaluate(bool instant, bool always = true);

 private:
  SelectionState Compute() const;
  SelectionState state_ = SelectionState::Normal;
  bool pointerInside_ = false, pointerDown_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  Delegate<void()> onClick;

  bool IsClickable() const override { return isActiveAndEnabled() && IsInteractable(); }
  void OnPointerClick() override;
};

// Calls onPointerClick for every click on its object.
class EventTrigger : public Component, public IPointerClickHandler {
 public:
  Delegate<void()> onPointerClick;
  void OnPointerClick() override { onPointerClick(); }
};

// The click handler of `object` itself, else of its nearest ancestor that has one (active
// and enabled components only); none when there is none.
std::shared_ptr<IPointerClickHandler> FindClickHandler(const std::shared_ptr<Object>& object);

// Clicks `object` as if the pointer was pressed and released over it. False (nothing
// happens) when the object is inactive, has no click handler, or the handler refuses.
bool ExecuteClick(const std::shared_ptr<Object>& object);

}  // namespace engine::ui
