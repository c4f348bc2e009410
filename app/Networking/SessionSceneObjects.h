#pragma once
// The viewer scene's shared-session objects: the connection state manager, the action
// requirements, the session manager with its searcher and actions, and the local player's
// initializer.
#include <memory>

#include "engine/Object.h"

namespace Networking {

// Which edition's session controller the scene holds.
enum class SessionEdition { CBD, HTC, NVW, RFT };

// The objects that give the session controls their looks (made by the scene builder, the
// buttons with their engine button); a control without one gets a bare object.
struct SessionControlObjects {
  std::shared_ptr<engine::Object> takeoverPanel, tempTakeoverButton, voipButton;
};

struct SessionSceneObjects {
  // Creates them in the scene being built (or the active one); the phone's controller
  // unless told otherwise.
  static void Build(SessionEdition edition = SessionEdition::CBD, const SessionControlObjects& controls = {});
};

}  // namespace Networking
