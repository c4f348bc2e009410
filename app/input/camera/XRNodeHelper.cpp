/*
 * Answers each query by fetching the node states into one shared static list and scanning it in
 * order, so the result belongs to the moment of the call.
 */
#include "input/camera/XRNodeHelper.h"

namespace Varnok {

bool XRNodeHelper::TryGetNodeStatePosition(engine::XRNode node, glm::vec3& position) {
  engine::XRInput::GetNodeStates(nodeStatesCache);
  for (auto& s : nodeStatesCache)
    if (s.nodeType == node && s.hasPosition) {
      position = s.position;
      return true;
    }
  position = glm::vec3(0.0f);
  return false;
}

bool XRNodeHelper::TryGetNodeStateRotation(engine::XRNode node, glm::quat& rotation) {
  engine::XRInput::GetNodeStates(nodeStatesCache);
  for (auto& s : nodeStatesCache)
    if (s.nodeType == node && s.TryGetRotation(rotation)) return true;
  // glm's constructor takes w first, so this is the identity.
  rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return false;
}

}  // namespace Varnok
