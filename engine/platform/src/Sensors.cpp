/*
 * Holds settable motion-sensor values and serves them directly and as XR node states. XRInput
 * reads through Sensors, so both eyes, the centre eye and the head share one attitude, and no node
 * is listed while no gyroscope is present.
 */
#include "engine/platform/Sensors.h"

namespace engine {
namespace {
struct State {
  bool gyroscope = false;
  glm::quat attitude{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 acceleration{0.0f, -1.0f, 0.0f};
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool Sensors::supportsGyroscope() { return S().gyroscope; }
void Sensors::SetGyroscopePresent(bool present) { S().gyroscope = present; }
glm::quat Sensors::attitude() { return S().attitude; }
void Sensors::SetAttitude(const glm::quat& q) {
  // A rotation needs unit length, so a scaled quaternion such as w = 2 with zero x, y, z is stored
  // as w = 1. Setting an attitude also makes the gyroscope present.
  S().attitude = glm::normalize(q);
  S().gyroscope = true;
}
glm::vec3 Sensors::acceleration() { return S().acceleration; }
void Sensors::SetAcceleration(const glm::vec3& g) { S().acceleration = g; }
void Sensors::Reset() { S() = State{}; }

void XRInput::GetNodeStates(std::vector<XRNodeState>& states) {
  states.clear();
  if (!Sensors::supportsGyroscope()) return;
  for (auto node : {XRNode::LeftEye, XRNode::RightEye, XRNode::CenterEye, XRNode::Head}) {
    XRNodeState s;
    s.nodeType = node;
    s.hasRotation = true;
    s.rotation = Sensors::attitude();
    s.hasPosition = true;
    states.push_back(s);
  }
}

bool XRInput::TryGetRotation(XRNode node, glm::quat& rotation) {
  std::vector<XRNodeState> states;
  GetNodeStates(states);
  for (auto& s : states)
    if (s.nodeType == node && s.TryGetRotation(rotation)) return true;
  // The output is set to no rotation on failure, so the caller's old value does not survive.
  rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return false;
}

}  // namespace engine
