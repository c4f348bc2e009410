#pragma once
// A developer preview of seat layouts: actors made from Template1 on fixed seats or on a
// circle around the viewer, rebuilt with the number keys 1 (the fixed seats), 2 (the circle
// without the first seat) and 3 (the whole circle, also at start). Main thread only.
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace Networking {

class AvatarsPositioning : public engine::Component {
 public:
  std::array<glm::vec3, 8> AvatarSeats{{{0, 0, 0},
                                        {-0.95f, 0, 0.69f},
                                        {0.95f, 0, 0.69f},
                                        {-0.59f, 0, 1.81f},
                                        {0.59f, 0, 1.81f},
                                        {-0.25f, 0, 2.2f},
                                        {0.25f, 0, 2.21f},
                                        {0, 0, 2.5f}}};
  // The template path of a seated actor.
  std::string Template1;
  int _maxSeats = 8;
  float _radius = 2.5f;
  std::vector<std::shared_ptr<engine::Object>> _actors;
  glm::vec3 sideFlip{-1, 1, 1};

  // Seat i of n on a circle of radius r: seats alternate right and left of the first one,
  // which faces the viewer from r away.
  static glm::vec3 CirclePosition(int i, int n, float r);
  // "Actor_{index}::{x}|{z}".
  static std::string ActorName(int index, const glm::vec3& position);

  void Start() override;
  void Update() override;

  void PlaceOnCircle(int firstIndex);
  void PlaceOnSeats();

 private:
  void RemoveActors();
  void AddActor(int index, const glm::vec3& position);
};

}  // namespace Networking
