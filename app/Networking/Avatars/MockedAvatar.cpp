/*
 * Shows or hides the avatar's object and turns it with a tween that blends between two fixed
 * rotations.
 */
#include "Networking/Avatars/MockedAvatar.h"

#include "engine/Rotation.h"
#include "engine/ui/Tween.h"

namespace Networking {

void MockedAvatar::SetShowThirdPerson(bool show) {
  m_showThirdPerson = show;
  if (auto object = gameObject()) object->SetActive(show);
}

void MockedAvatar::UpdateRotation(const glm::vec3& eulerAngles) {
  auto object = gameObject();
  if (!object) return;
  // Two running tweens would both write the rotation, so the old one ends first and the new one
  // starts from wherever it stopped.
  if (m_turn) m_turn->Kill();
  const glm::quat from = object->localRotation, to = engine::Euler(eulerAngles);
  // Held weakly, so a running turn does not keep a destroyed avatar's object alive.
  std::weak_ptr<engine::Object> weak = object;
  auto progress = std::make_shared<float>(0.0f);
  m_turn = engine::ui::Tween::To(
      weak_from_this(), [progress] { return *progress; },
      [progress, weak, from, to](float k) {
        *progress = k;
        if (auto o = weak.lock()) o->localRotation = engine::Slerp(from, to, k);
      },
      1.0f, RotationDuration);
}

}  // namespace Networking
