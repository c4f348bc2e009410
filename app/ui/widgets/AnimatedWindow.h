#pragma once
// A window opened, closed and hidden as a unit. The window animations are not there yet,
// so each change takes effect at once: Open activates the object and makes its canvas
// group interactable; Close makes it non-interactable, deactivates the object and raises
// Closed; Hide leaves the object active but non-interactable and raises nothing. Calls in
// the wrong state are ignored, so closing twice raises Closed once.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"

namespace Varnok {

class AnimatedWindow : public engine::Component {
 public:
  engine::Delegate<void()> Closed;
  bool IsOpened() const { return isOpened_; }

  void Open();
  void Close();
  void Hide();
  void Enable();
  void Disable();

 private:
  std::shared_ptr<engine::ui::CanvasGroup> Group();
  bool isOpened_ = false;
  bool ishidden_ = false;
};

}  // namespace Varnok
