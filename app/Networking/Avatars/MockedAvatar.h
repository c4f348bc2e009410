#pragma once
// A stand-in avatar: shown or hidden in third person, turned smoothly. Main thread only.
#include <glm/glm.hpp>
#include <memory>

#include "engine/Object.h"

namespace engine::ui {
class Tween;
}

namespace Networking {

class MockedAvatar : public engine::Component {
 public:
  static constexpr float RotationDuration = 0.5f;

  bool ShowThirdPerson() const { return m_showThirdPerson; }
  // Stores the flag and activates or deactivates the avatar's object.
  void SetShowThirdPerson(bool show);
  // Turns the local rotation to those Euler angles (degrees) over 0.5 s.
  void UpdateRotation(const glm::vec3& eulerAngles);

 private:
  bool m_showThirdPerson = true;
  std::shared_ptr<engine::ui::Tween> m_turn;
};

}  // namespace Networking
