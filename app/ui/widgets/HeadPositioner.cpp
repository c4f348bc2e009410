#include "ui/widgets/HeadPositioner.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "ui/widgets/ScreenFaders.h"

namespace Varnok {

void HeadPositioner::Start() {
  if (engine::IsAlive(_fader.lock())) return;
  if (auto camera = engine::render::Camera::main())
    _fader = camera->gameObject()->GetComponent<ScreenFader>();
}

void HeadPositioner::ResetAnchor() {
  gameObject()->SetRotation(glm::quat(1, 0, 0, 0));
  m_viewCorrectionApplied = false;
}

void HeadPositioner::FadeOutRotateFadeIn(float angle, std::function<void()> e_fadedIn) {
  auto fader = _fader.lock();
  if (!engine::IsAlive(fader)) return;
  std::weak_ptr<engine::Component> weak = weak_from_this();
  fader->FadeIn([weak, angle, e_fadedIn = std::move(e_fadedIn)] {
    auto self = std::static_pointer_cast<HeadPositioner>(weak.lock());
    if (engine::IsAlive(self)) {
      self->gameObject()->SetRotation(glm::angleAxis(glm::radians(angle), glm::vec3(0, 1, 0)));
      self->m_viewCorrectionApplied = true;
      if (e_fadedIn) e_fadedIn();
    }
    if (auto f = _fader.lock(); engine::IsAlive(f)) f->FadeOut();
  });
}

float HeadPositioner::GetPlayerTransformRotation() const {
  const glm::vec3 f = gameObject()->localRotation * glm::vec3(0, 0, 1);
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  return yaw < 0 ? yaw + 360 : yaw;
}

}  // namespace Varnok
