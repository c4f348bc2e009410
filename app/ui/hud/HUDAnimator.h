#pragma once
// The HUD panel's animation relay: AnimateOpening and AnimateClosing set the panel
// animator's triggers "OpenHUD" and "CloseHUD"; the end of the closing animation calls
// OnFinishClosingAnimation, which raises OnClosingAnimationFinish. The animator is the one
// on its own object, taken at creation.
//
// BuildPanelAnimator gives a panel its animator and relay: the controller's triggers "Open"
// and "Close" and the relay's "OpenHUD" and "CloseHUD" lead to the states "Open" and
// "Closed"; entering "Closed" ends the closing animation, and hides the panel once the HUD
// is closed. Main thread only.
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
  static std::shared_ptr<engine::ui::Animator> BuildPanelAnimator(const std::shared_ptr<engine::Object>& panel);
  const std::shared_ptr<engine::ui::Animator>& animator() const { return m_animator; }

 private:
  std::shared_ptr<engine::ui::Animator> m_animator;
};

}  // namespace Varnok
