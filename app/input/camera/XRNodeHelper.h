#pragma once
// Looks up a tracked node's position or rotation among the XR layer's current node states
// (the first state of that node that has the value). Main thread only.
#include <vector>

#include "engine/platform/Sensors.h"

namespace Varnok {

class XRNodeHelper {
 public:
  // False, with the zero vector, when no state of the node has a position.
  static bool TryGetNodeStatePosition(engine::XRNode node, glm::vec3& position);
  // False, with the identity, when no state of the node has a rotation.
  static bool TryGetNodeStateRotation(engine::XRNode node, glm::quat& rotation);
  static void Reset() { nodeStatesCache.clear(); }

 private:
  static inline std::vector<engine::XRNodeState> nodeStatesCache;
};

}  // namespace Varnok
