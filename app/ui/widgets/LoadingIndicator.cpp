#include "ui/widgets/LoadingIndicator.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "foundation/Extensions/ActionExtentions.h"

namespace Varnok {

void LoadingIndicator::FadeIn() {
  m_shown = true;
  if (auto o = gameObject()) o->SetActive(true);
  if (m_routine) StopCoroutine(m_routine);
  m_routine = StartCoroutine(Fade(std::static_pointer_cast<LoadingIndicator>(shared_from_this()), 1.0f));
}

void LoadingIndicator::FadeOut() {
  m_shown = false;
  if (!gameObject() || !gameObject()->activeInHierarchy()) return;
  if (m_routine) StopCoroutine(m_routine);
  m_routine = StartCoroutine(Fade(std::static_pointer_cast<LoadingIndicator>(shared_from_this()), 0.0f));
}

engine::Routine LoadingIndicator::Fade(std::weak_ptr<LoadingIndicator> self, float target) {
  auto me = self.lock();
  if (!me) co_return;
  auto group = me->gameObject()->GetComponent<engine::ui::CanvasGroup>();
  const float time = std::max(0.0f, me->FadeTime);
  if (group && time > 0) {
    const float start = group->alpha;
    for (float t = 0; t < time; t += engine::Time::deltaTime()) {
      group->alpha = start + (target - start) * (t / time);
      co_await engine::NextFrame{};
      if (!engine::IsAlive(self.lock())) co_return;
    }
    group->alpha = target;
  }
  me = self.lock();
  if (!engine::IsAlive(me)) co_return;
  if (target > 0) {
    auto handlers = me->E_FadedIn_OneShot;
    me->E_FadedIn_OneShot.Clear();
    ActionExtentions::InvokeIfNotNull(handlers);
  } else if (auto o = me->gameObject()) {
    o->SetActive(false);
  }
}

}  // namespace Varnok
