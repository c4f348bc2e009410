#pragma once
// Clickable UI. A component that implements IPointerClickHandler receives clicks from the
// event system (pointer pressed and released over it) and from ExecuteClick (a click on a
// named object). Button raises onClick while it is interactable: its own flag and every
// canvas group above it agree. Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace engine::ui {

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  // False: a click is refused (for example a non-interactable button).
  virtual bool IsClickable() const { return true; }
  virtual void OnPointerClick() = 0;
};

class Selectable : public Component {
 public:
  bool interactable = true;
  // The own flag, the canvas groups above, and the object being active.
  bool IsInteractable() const;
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
