/*
 * Grows a line in the air point by point and takes it away once nobody draws on it. Awake starts
 * the SelfRemoval coroutine, which counts down the time that each Draw call refills, then hands
 * over to two tweens that drop and fade the line. The tweens hold the object and the line weakly,
 * so either may go away while they run.
 */
#include "Networking/Avatars/AvatarDrawer.h"

#include "engine/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Tween.h"

namespace Networking {

void AvatarDrawer::Awake() { StartCoroutine(SelfRemoval()); }

void AvatarDrawer::Draw(const glm::vec3& point) {
  m_timeUntilDestroy = Lifetime;
  // The lifetime is refilled before this test, so a pointer held still keeps its line alive
  // without adding points.
  if (glm::distance(point, m_lastDrawPoint) < m_drawDistanceTreshold) return;
  if (!m_lineRenderer) {
    m_lineRenderer = AddComponent<engine::render::LineRenderer>();
    m_lineRenderer->SetMaterial(RendererMaterial);
    m_lineRenderer->startWidth = m_lineRenderer->endWidth = 1.0f;
    m_lineRenderer->numCornerVertices = 4;
    m_lineRenderer->useWorldSpace = true;
    m_lineRenderer->startColor = m_lineRenderer->endColor = m_color;
    m_lineRenderer->SetPositions({point});
  } else {
    m_lineRenderer->SetPositionCount(m_lineRenderer->positionCount() + 1);
    m_lineRenderer->SetPosition(m_lineRenderer->positionCount() - 1, point);
  }
  m_lastDrawPoint = point;
}

void AvatarDrawer::SetColor(const engine::Color& color) {
  m_color = color;
  if (m_lineRenderer) m_lineRenderer->startColor = m_lineRenderer->endColor = color;
}

engine::Routine AvatarDrawer::SelfRemoval() {
  while (m_timeUntilDestroy > 0) {
    m_testTime = engine::Time::time();
    co_await engine::WaitSeconds{1.0};
    // Subtracts the time the wait really took. Expire leaves 0.9, less than one wait, so the loop
    // ends at the next check.
    m_timeUntilDestroy -= static_cast<float>(engine::Time::time() - m_testTime);
  }
  m_removing = true;
  auto object = gameObject();
  std::weak_ptr<engine::Component> self = weak_from_this();
  // The points now move with the object, which drops out of sight.
  if (m_lineRenderer) m_lineRenderer->useWorldSpace = false;
  std::weak_ptr<engine::Object> weakObject = object;
  engine::ui::Tween::To(
      self, [weakObject] { auto o = weakObject.lock(); return o ? o->localPosition.y : 0.0f; },
      [weakObject](float y) {
        if (auto o = weakObject.lock()) o->localPosition.y = y;
      },
      FallHeight, FallAndFadeDuration)
      ->SetEase(engine::ui::Ease::InBack);
  const engine::Color from = m_lineRenderer ? m_lineRenderer->startColor : m_color;
  std::weak_ptr<engine::render::LineRenderer> line = m_lineRenderer;
  auto fade = std::make_shared<float>(0.0f);
  engine::ui::Tween::To(
      self, [fade] { return *fade; },
      [fade, line, from](float k) {
        *fade = k;
        if (auto l = line.lock()) {
          engine::Color c = from;
          // Scaled from the starting alpha, so a line at 0.8 is at 0.4 when k is 0.5.
          c.a = from.a * (1.0f - k);
          l->startColor = l->endColor = c;
        }
      },
      1.0f, FallAndFadeDuration)
      ->OnComplete([weakObject] {
        if (auto o = weakObject.lock(); o && o->alive()) engine::Destroy(o);
      });
}

}  // namespace Networking
