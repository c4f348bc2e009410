/*
 * Dispatches named events to their subscribers, and plays a timed alpha fade whenever the animator
 * enters a state that has a clip. The two meet through a clip's end action, which can call
 * RunEvent.
 */
#include "ui/widgets/AnimationEvent.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Wait.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "foundation/Extensions/StringExtensions.h"

namespace Varnok {

void AnimationEvent::Subscribe(const std::string& eventName, engine::Callback<void()> action) {
  eventsByName[eventName] += std::move(action);
}

void AnimationEvent::Unsubscribe(const std::string& eventName, const engine::Callback<void()>& action) {
  auto it = eventsByName.find(eventName);
  if (it == eventsByName.end())
    throw std::runtime_error(StringExtensions::Form("{0} does not containt event {1}", "AnimationEvent", eventName));
  // The name stays in the map even when its last action goes, so removing again does not throw.
  it->second -= action;
}

void AnimationEvent::RunEvent(const std::string& eventName) {
  auto it = eventsByName.find(eventName);
  if (it == eventsByName.end() || !it->second) return;
  // Calls a local copy, so a handler may subscribe or unsubscribe under this name during the call.
  auto callback = it->second;
  callback();
}

void WindowAnimation::Awake() {
  auto animator = GetComponent<engine::ui::Animator>();
  if (!animator) return;
  auto weak = std::weak_ptr<WindowAnimation>(std::static_pointer_cast<WindowAnimation>(shared_from_this()));
  animator->onStateEntered += [weak](const std::string& state) {
    if (auto s = weak.lock(); engine::IsAlive(s)) s->Play(state);
  };
}

void WindowAnimation::Play(const std::string& state) {
  auto it = clips_.find(state);
  if (it == clips_.end()) return;
  // Two fades must not write the same alpha. The interrupted one never reaches its end action, and
  // the new one starts from the alpha it left.
  StopCoroutine(running_);
  auto group = GetComponent<engine::ui::CanvasGroup>();
  auto weak = std::weak_ptr<WindowAnimation>(std::static_pointer_cast<WindowAnimation>(shared_from_this()));
  // State is passed as parameters, which the coroutine frame keeps; captures would die with the
  // temporary lambda.
  running_ = StartCoroutine([](std::weak_ptr<WindowAnimation> weak, std::shared_ptr<engine::ui::CanvasGroup> group,
                               Clip clip) -> engine::Routine {
    const float from = group ? group->alpha : clip.alpha;
    float elapsed = 0;
    while (elapsed < clip.duration) {
      // From 0 to 1 over 0.2 s, an elapsed 0.05 s gives 0.25.
      if (group) group->alpha = from + (clip.alpha - from) * (elapsed / clip.duration);
      co_await engine::NextFrame{};
      elapsed += engine::Time::deltaTime();
    }
    // The loop ends without writing the final value; this also serves a duration of 0.
    if (group) group->alpha = clip.alpha;
    auto s = weak.lock();
    if (engine::IsAlive(s) && clip.atEnd) clip.atEnd();
  }(weak, group, it->second));
}

}  // namespace Varnok
