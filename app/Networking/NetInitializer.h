#pragma once
// Switches a scene between its host and its client session-controller behaviours. No flow
// of the viewer uses it; the four references are set in the scene that carries it (the
// button and the panel are kept for that scene, the code does not use them). Main thread
// only.
#include <memory>

#include "engine/Object.h"

namespace Networking {

class NetInitializer : public engine::Component {
 public:
  std::shared_ptr<engine::Component> m_hostSessionController;
  std::shared_ptr<engine::Component> m_clientSessionController;
  std::shared_ptr<engine::Object> _sessionButton;
  std::shared_ptr<engine::Object> m_sessionPanel;

  // Outside a room nothing changes; in one, the host behaviour runs for `host` and the
  // client behaviour otherwise, never both.
  void SetSessionControllerActive(bool host);
};

}  // namespace Networking
