/*
 * Listens to the state manager's changes and tweens an image's colour to the one listed for the
 * new state. The list is public data, which BuildLight fills with four entries; the subscription
 * and the running tween are both ended on destruction. Nothing is coloured until a first change
 * arrives, so the image needs a fitting start colour.
 */
#include "Networking/NetStates/ConnectionStatusIndicator.h"

#include "Networking/NetStates/NetStateManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"

namespace Networking {

void ConnectionStatusIndicator::Awake() {
  if (!m_indicatorSprite)
    if (auto o = gameObject()) m_indicatorSprite = o->GetComponent<engine::ui::Image>();
  _changed = NetStateManager::E_StateChanged.Add(engine::Bind(this, &ConnectionStatusIndicator::OnStateChanged));
}

std::shared_ptr<ConnectionStatusIndicator> ConnectionStatusIndicator::BuildLight(
    const std::shared_ptr<engine::Object>& parent) {
  auto o = engine::Object::Create("ConnectionStatusIndicator", parent);
  auto rect = o->AddComponent<engine::ui::RectTransform>();
  // With both anchors on one point, the offsets give a square of 8 by 8 (9 - 1), set in by 1.
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->offsetMin = {1, 1};
  rect->offsetMax = {9, 9};
  // Added before the indicator, so that its Awake can find the image on the same object.
  auto image = o->AddComponent<engine::ui::Image>();
  image->color = {0.5f, 0.5f, 0.5f, 1};
  image->raycastTarget = false;
  auto indicator = o->AddComponent<ConnectionStatusIndicator>();
  indicator->m_colorsByNetState = {{NetStateType::NotConnected, {0.5f, 0.5f, 0.5f, 1}},
                                   {NetStateType::InMasterServer, {1, 0.85f, 0.2f, 1}},
                                   {NetStateType::InLobby, {0.3f, 0.55f, 1, 1}},
                                   {NetStateType::InRoom, {0.2f, 0.9f, 0.3f, 1}}};
  return indicator;
}

void ConnectionStatusIndicator::OnDestroy() {
  NetStateManager::E_StateChanged.Remove(_changed);
  if (_tween) _tween->Kill();
}

void ConnectionStatusIndicator::OnStateChanged(NetStateType state) {
  if (!m_indicatorSprite) return;
  for (auto& entry : m_colorsByNetState) {
    if (entry.State != state) continue;
    // Stops a move still under way; the new one starts from the colour reached so far.
    if (_tween) _tween->Kill();
    auto image = m_indicatorSprite;
    engine::Color from = image->color, to = entry.Color;
    auto progress = std::make_shared<float>(0.0f);
    _tween = engine::ui::Tween::To(
        weak_from_this(), [progress] { return *progress; },
        [image, from, to, progress](float t) {
          *progress = t;
          // Halfway from grey to yellow, red is 0.5 + (1 - 0.5) * 0.5 = 0.75.
          image->color = {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                          from.a + (to.a - from.a) * t};
        },
        1.0f, 0.5f);
    return;
  }
}

}  // namespace Networking
