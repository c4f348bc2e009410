#include "Networking/NetStates/ConnectionStatusIndicator.h"

#include "Networking/NetStates/NetStateManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

namespace Networking {

void ConnectionStatusIndicator::Awake() {
  if (!m_indicatorSprite)
    if (auto o = gameObject()) m_indicatorSprite = o->GetComponent<engine::ui::Image>();
  _changed = NetStateManager::E_StateChanged.Add(engine::Bind(this, &ConnectionStatusIndicator::OnStateChanged));
}

void ConnectionStatusIndicator::OnDestroy() {
  NetStateManager::E_StateChanged.Remove(_changed);
  if (_tween) _tween->Kill();
}

void ConnectionStatusIndicator::OnStateChanged(NetStateType state) {
  if (!m_indicatorSprite) return;
  for (auto& entry : m_colorsByNetState) {
    if (entry.State != state) continue;
    if (_tween) _tween->Kill();
    auto image = m_indicatorSprite;
    engine::Color from = image->color, to = entry.Color;
    auto progress = std::make_shared<float>(0.0f);
    _tween = engine::ui::Tween::To(
        weak_from_this(), [progress] { return *progress; },
        [image, from, to, progress](float t) {
          *progress = t;
          image->color = {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                          from.a + (to.a - from.a) * t};
        },
        1.0f, 0.5f);
    return;
  }
}

}  // namespace Networking
