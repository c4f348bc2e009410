#pragma once
// The viewer scene's shared-session objects: the connection state manager, the action
// requirements, the session manager with its searcher and actions, and the local player's
// initializer.
#include <memory>

#include "engine/Object.h"

namespace Networking {

// Which edition's session controller the scene holds.
enum class SessionEdition { CBD, HTC, NVW, RFT };

struct SessionSceneObjects {
  // Creates them in the scene being built (or the active one); the phone's controller
  // unless told otherwise.
  static void Build(SessionEdition edition = SessionEdition::CBD);
};

}  // namespace Networking
