#pragma once
// The HUD panel's animation relay: AnimateOpening and AnimateClosing set the panel
// animator's triggers "OpenHUD" and "CloseHUD"; the end of the closing animation calls
// OnFinishClosingAnimation, which raises OnClosingAnimationFinish. The animator is the one
// on its own object, taken at creation. Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Animator.h"

namespace Varnok {

class HUDAnimator : public engine::Component {
 public:
  static constexpr const char* kOpenTrigger = "OpenHUD";
  static constexpr const char* kCloseTrigger = "CloseHUD";

  engine::Delegate<void()> OnClosingAnimationFinish;

  void AnimateOpening();
  void AnimateClosing();
  void OnFinishClosingAnimation() { OnClosingAnimationFinish(); }

  void Awake() override;
  const std::shared_ptr<engine::ui::Animator>& animator() const { return m_animator; }

 private:
  std::shared_ptr<engine::ui::Animator> m_animator;
};

}  // namespace Varnok
