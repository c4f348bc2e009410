/*
 * A fade-in tween, a timed coroutine and a fade-out tween run in a chain, and canDisplayNewScreen_
 * stays false until the last one ends. With a displayTime of 2 s the callback comes at about 2.5 s
 * and the next screen is accepted at about 3 s.
 */
#include "foundation/startup/TransitionWarningScreen.h"

#include "foundation/Extensions/ActionExtentions.h"
#include "engine/Wait.h"
#include "engine/ui/Tween.h"

namespace Varnok {

void TransitionWarningScreen::InitializeInstance() {
  _canvasGroup = GetComponent<engine::ui::CanvasGroup>();
  canDisplayNewScreen_ = true;
}

void TransitionWarningScreen::ShowScreen(const std::string& message, engine::Delegate<void()> onComplete,
                                         float displayTime) {
  // A dropped call does not invoke its onComplete.
  if (!canDisplayNewScreen_ || !_canvasGroup) return;
  canDisplayNewScreen_ = false;
  if (_messageLabel) _messageLabel->text = message;
  auto group = _canvasGroup;
  group->blocksRaycasts = true;
  auto self = engine::WeakSelf(this);
  auto get = [group] { return group->alpha; };
  auto set = [group](float a) { group->alpha = a; };
  engine::ui::Tween::To(group, get, set, 1.0f, 0.5f)->OnComplete([self, group, get, set, onComplete, displayTime] {
    auto s = engine::Live(self);
    if (!engine::IsAlive(s) || !s->gameObject()->activeInHierarchy()) return;
    // The lambda captures nothing and takes parameters instead: they are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first wait.
    s->StartCoroutine([](std::weak_ptr<TransitionWarningScreen> self, std::shared_ptr<engine::ui::CanvasGroup> group,
                         std::function<float()> get, std::function<void(float)> set,
                         engine::Delegate<void()> onComplete, float displayTime) -> engine::Routine {
      co_await engine::WaitSeconds{displayTime};
      engine::ui::Tween::To(group, get, set, 0.0f, 0.5f)->OnComplete([self, group] {
        group->blocksRaycasts = false;
        if (auto s = engine::Live(self)) s->canDisplayNewScreen_ = true;
      });
      // A ShowScreen made from this callback is dropped, as the fade-out has only begun.
      ActionExtentions::InvokeIfNotNull(onComplete);
    }(self, group, get, set, onComplete, displayTime));
  });
}

}  // namespace Varnok
