#pragma once
// The viewer scene's shared-session objects: the connection state manager, the action
// requirements, the session manager with its searcher and actions, and the local player's
// initializer.
#include <memory>

#include "engine/Object.h"

namespace Networking {

struct SessionSceneObjects {
  // Creates them in the scene being built (or the active one).
  static void Build();
};

}  // namespace Networking
