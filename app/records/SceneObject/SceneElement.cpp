/*
 * Turns the stored angles and radius into a Cartesian position and a view scale, and supplies the
 * base JSON table.
 */
#include "records/SceneObject/SceneElement.h"

#include <cmath>

#include "foundation/Extensions/Extensions.h"

using namespace engine::json;

glm::vec3 SceneElement::Position() const {
  return Varnok::Vector3Extensions::CylindricalToCartesian(CylindricalCoordinates());
}

void SceneElement::SetCylindricalCoordinates(const glm::vec3& c) {
  Longitude = c.x;
  Latitude = c.y;
  Radius = c.z;
}

float SceneElement::GetScaleFactor() const {
  const float r = RadiusRatio();
  // At twice the base radius r is 2, giving 2 + 0.07 * (1 - 0.8) = 2.014 times Size.
  return Size * std::fabs(r + 0.07f * (1.0f - 0.2f * r * r));
}

const MemberTable<SceneElement>& SceneElement::BaseJsonTable() {
  // Longitude and Latitude have no key here; a transparent spot derives its centre from its
  // bounds.
  static const auto t = MemberTable<SceneElement>(NullResets())
                            .Field("Id", &SceneElement::Id)
                            .Field("Radius", &SceneElement::Radius)
                            .Field("Size", &SceneElement::Size)
                            .Computed("RadiusRatio", &SceneElement::RadiusRatio);
  return t;
}
