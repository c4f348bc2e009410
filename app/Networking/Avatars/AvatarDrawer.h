#pragma once
// One line drawn in the air with an avatar pointer, on its own object "Drawer". Each point
// handed to Draw keeps the line alive for 10 s more; a point closer than 0.5 to the last
// one added is not added. Once its life runs out (checked every second) the line falls,
// fades out in 0.5 s and its object is destroyed. Main thread only.
#include <glm/glm.hpp>
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::render {
class LineRenderer;
class Material;
}  // namespace engine::render

namespace Networking {

class AvatarDrawer : public engine::Component {
 public:
  static constexpr float Lifetime = 10.0f;
  static constexpr float ExpiredLifetime = 0.9f;
  static constexpr float FallHeight = -21.0f;
  static constexpr float FallAndFadeDuration = 0.5f;

  std::shared_ptr<engine::render::Material> RendererMaterial;
  std::shared_ptr<engine::render::LineRenderer> m_lineRenderer;
  double m_testTime = 0;
  float m_timeUntilDestroy = Lifetime;
  float m_drawDistanceTreshold = 0.5f;
  glm::vec3 m_lastDrawPoint{0.0f};

  void Draw(const glm::vec3& point);
  // Start and end colour of the line (kept for a line not made yet).
  void SetColor(const engine::Color& color);
  void Expire() { m_timeUntilDestroy = ExpiredLifetime; }
  // Falling and fading out.
  bool Removing() const { return m_removing; }

  void Awake() override;

 private:
  engine::Routine SelfRemoval();
  engine::Color m_color{1, 1, 1, 1};
  bool m_removing = false;
};

}  // namespace Networking
