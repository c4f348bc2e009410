/*
 * Each turn writes a whole rotation to the positioner's own object, so it replaces the last turn
 * instead of adding to it, and m_viewCorrectionApplied is updated with it. The fader and the
 * camera rotator are static weak references looked up in Start; later calls lock them and check
 * that they are alive before use. GetViewCorrection only computes a rotation, in the form LookAt
 * takes as its second argument.
 */
#include "ui/widgets/HeadPositioner.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/platform/Sensors.h"
#include "engine/render/Camera.h"
#include "ui/widgets/ScreenFaders.h"

namespace Varnok {

void CameraRotator::SetRotation(glm::vec3 e) {
  mouseX = e.y;
  mouseY = e.x;
  mouseZ = e.z;
  gameObject()->localRotation = glm::quat(glm::radians(e));
}

float HeadPositioner::Yaw(const glm::quat& rotation) {
  const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  // atan2 gives -180 to 180, so a forward of (-1, 0, 0) comes out as -90 and is returned as 270.
  return yaw < 0 ? yaw + 360 : yaw;
}

void HeadPositioner::Start() {
  _cameraRotator = engine::FindObjectOfType<CameraRotator>();
  if (engine::IsAlive(_fader.lock())) return;
  if (auto camera = engine::render::Camera::main())
    _fader = camera->gameObject()->GetComponent<ScreenFader>();
}

void HeadPositioner::LookAt(glm::vec3 position, glm::quat viewCorrection) {
  glm::quat look(1, 0, 0, 0);
  // `position` is read as a direction from the origin; one of nearly zero length keeps the
  // identity look, since it cannot be normalized.
  if (glm::length(position) > 1e-6f) look = glm::quatLookAtLH(glm::normalize(position), glm::vec3(0, 1, 0));
  gameObject()->SetRotation(viewCorrection * look);
  m_viewCorrectionApplied = true;
}

glm::quat HeadPositioner::GetViewCorrection() const {
  float yaw = 0;
  if (engine::XRSettings::enabled) {
    glm::quat eye;
    if (engine::XRInput::TryGetRotation(engine::XRNode::CenterEye, eye)) yaw = Yaw(eye);
  } else if (auto rotator = _cameraRotator.lock(); engine::IsAlive(rotator)) {
    yaw = Yaw(rotator->gameObject()->localRotation);
  }
  // A head yaw of 90 gives a turn of -90; with no reading the yaw stays 0 and the result is the
  // identity.
  return glm::angleAxis(glm::radians(-yaw), glm::vec3(0, 1, 0));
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
    // This stands outside the check on the positioner, so the cover lifts even if the positioner
    // died during the fade.
    if (auto f = _fader.lock(); engine::IsAlive(f)) f->FadeOut();
  });
}

float HeadPositioner::GetPlayerTransformRotation() const { return Yaw(gameObject()->localRotation); }

}  // namespace Varnok
