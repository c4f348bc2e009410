#pragma once
// A window opened, closed and hidden by the animator triggers "open", "close" and "hide".
// Its closing and hiding animations fire the relay event "close" at their end: after a
// close that deactivates the window and raises Closed; after a hide the window stays
// active and nothing is raised. A window without an animator or relay has nothing to wait
// for and finishes a close or hide at once. Open, Close and Hide in the wrong state are
// ignored, so closing twice raises Closed once. Enable / Disable switch interaction
// without animation. The animator, relay and canvas group are fetched on first use.
// Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "ui/widgets/AnimationEvent.h"

namespace Varnok {

class AnimatedWindow : public engine::Component {
 public:
  engine::Delegate<void()> Closed;
  bool IsOpened() const { return isOpened_; }
  bool isHidden() const { return ishidden; }

  void Open();
  void Close();
  void Hide();
  void Enable();
  void Disable();

 private:
  void EnsureInitialization();
  void Trigger(const char* name);
  void OnCloseEvent();

  bool isOpened_ = false;
  bool isInitialized = false;
  std::shared_ptr<engine::ui::Animator> animator;
  std::shared_ptr<AnimationEvent> animationEvent;
  std::shared_ptr<engine::ui::CanvasGroup> canvasGroup;
  bool ishidden = false;
};

}  // namespace Varnok
