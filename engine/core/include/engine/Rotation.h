#pragma once
// Rotations as the scene uses them: Euler angles in degrees, x pitch (positive looks down),
// y yaw about the vertical axis, z roll, applied roll first, then pitch, then yaw
// (q = yaw * pitch * roll). Angles read back from a rotation lie in [0, 360).
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline glm::quat Euler(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}
inline glm::quat Euler(float x, float y, float z) { return Euler(glm::vec3(x, y, z)); }

// An angle brought into [0, 360).
inline float Repeat360(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  return a >= 360.0f ? 0.0f : a;
}

inline glm::vec3 EulerAngles(const glm::quat& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float m12 = 2 * (y * z - w * x);
  glm::vec3 e;
  if (std::abs(m12) < 0.9999f) {
    e.x = std::asin(-m12);
    e.y = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
    e.z = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
  } else {
    // Looking straight up or down: the roll folds into the yaw.
    e.x = m12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    e.y = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
    e.z = 0;
  }
  e = glm::degrees(e);
  return {Repeat360(e.x), Repeat360(e.y), Repeat360(e.z)};
}

// Spherical interpolation with t clamped to [0, 1], along the shorter arc.
inline glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

// An angle brought into [-180, 180] the way the rig does it (one turn at most).
inline float WrapPitch(float x) {
  if (x < -180) x += 360;
  if (x > 180) x -= 360;
  return x;
}

}  // namespace engine
