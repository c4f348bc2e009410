#pragma once
// The phone's motion sensors and the XR layer's tracked nodes, as the app reads them.
//
// The desktop has no gyroscope or accelerometer: the stand-in holds still (no gyroscope,
// gravity straight down the upright phone, (0, -1, 0) g) until a test or a --script feeds it
// samples. A sample holds until the next one, so a series is a sample per frame or per
// script line. Feeding an attitude makes the gyroscope present.
//
// XRInput stands in for the XR layer's head tracking: with a gyroscope present every eye
// node and the head report the device attitude as their rotation (the phone is the head);
// without one there are no node states, and callers skip what needs the head rotation.
// Main thread only.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class Sensors {
 public:
  static bool supportsGyroscope();
  static void SetGyroscopePresent(bool present);
  // The device's rotation in world space (the scene's axes: +z forward, +y up).
  static glm::quat attitude();
  static void SetAttitude(const glm::quat& q);
  // The accelerometer reading in units of g.
  static glm::vec3 acceleration();
  static void SetAcceleration(const glm::vec3& g);
  // Back to the still desktop (tests).
  static void Reset();
};

enum class XRNode { LeftEye = 0, RightEye = 1, CenterEye = 2, Head = 3 };

struct XRNodeState {
  XRNode nodeType = XRNode::CenterEye;
  bool hasRotation = false;
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool hasPosition = false;
  glm::vec3 position{0.0f};
  bool TryGetRotation(glm::quat& out) const {
    if (hasRotation) out = rotation;
    return hasRotation;
  }
};

class XRInput {
 public:
  // Replaces the list's content with the current node states.
  static void GetNodeStates(std::vector<XRNodeState>& states);
  // The first state of that node with a rotation, if any.
  static bool TryGetRotation(XRNode node, glm::quat& rotation);
};

}  // namespace engine
