/*
 * Rebuilds a set of preview actors from one template, either on the fixed seat table or on points
 * computed around a circle. Start and the number keys pick a layout. Each layout removes the
 * previous actors before adding its own, so `_actors` holds just the current set.
 */
#include "Networking/Avatars/AvatarsPositioning.h"

#include <charconv>
#include <glm/gtc/constants.hpp>
#include <cmath>
#include <random>

#include "engine/Assets.h"
#include "engine/platform/Input.h"
#include "engine/render/MeshRenderer.h"

namespace Networking {
namespace {

// The shortest text that reads back as the same float.
std::string Shortest(float v) {
  // The fewest digits keep actor names short: -0.95 gives "-0.95", where std::to_string would give
  // "-0.950000".
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace

// Integer division gives seats 1 and 2, 3 and 4, and so on the same angle, and the parity of i
// mirrors x. With n = 8 and r = 2.5, seat 0 has angle pi and lands on the origin, seats 1 and 2 at
// about x = -1.77 and 1.77 with z = 0.73, and seat 7 at z = 5. The early return also keeps n = 0
// out of the division.
glm::vec3 AvatarsPositioning::CirclePosition(int i, int n, float r) {
  if (n < 2) return glm::vec3(0.0f);
  const float a = static_cast<float>((i + 1) / 2) / static_cast<float>(n) * 2.0f * glm::pi<float>() + glm::pi<float>();
  const float x = (i % 2 == 1 ? 1.0f : -1.0f) * r * std::sin(a);
  return {x, 0.0f, r * std::cos(a) + r};
}

std::string AvatarsPositioning::ActorName(int index, const glm::vec3& position) {
  return "Actor_" + std::to_string(index) + "::" + Shortest(position.x) + "|" + Shortest(position.z);
}

void AvatarsPositioning::Start() { PlaceOnCircle(0); }

void AvatarsPositioning::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::Alpha1)) PlaceOnSeats();
  if (Input::GetKeyDown(KeyCode::Alpha2)) PlaceOnCircle(1);
  if (Input::GetKeyDown(KeyCode::Alpha3)) PlaceOnCircle(0);
}

void AvatarsPositioning::PlaceOnCircle(int firstIndex) {
  RemoveActors();
  for (int i = firstIndex; i < _maxSeats; ++i) AddActor(i, CirclePosition(i, _maxSeats, _radius));
}

void AvatarsPositioning::PlaceOnSeats() {
  RemoveActors();
  for (int i = 0; i < static_cast<int>(AvatarSeats.size()); ++i) AddActor(i, AvatarSeats[static_cast<size_t>(i)]);
}

void AvatarsPositioning::RemoveActors() {
  // Actors destroyed elsewhere may still be listed, hence the liveness test.
  for (auto& actor : _actors)
    if (engine::IsAlive(actor)) engine::Destroy(actor);
  _actors.clear();
}

void AvatarsPositioning::AddActor(int index, const glm::vec3& position) {
  auto actor = engine::Resources::Instantiate(Template1);
  // A seat whose template gives no object is skipped, so `_actors` can be shorter than the layout.
  if (!actor) return;
  actor->localPosition = position;
  actor->SetName(ActorName(index, position));
  // A colour of its own, on a copy of its material.
  static std::mt19937 random{std::random_device{}()};
  std::uniform_real_distribution<float> channel(0.0f, 1.0f);
  if (auto renderer = actor->GetComponentInChildren<engine::render::MeshRenderer>(true); renderer && renderer->material()) {
    auto material = std::make_shared<engine::render::Material>(*renderer->material());
    material->SetColor({channel(random), channel(random), channel(random), 1.0f});
    renderer->SetMaterial(material);
  }
  _actors.push_back(actor);
}

}  // namespace Networking
