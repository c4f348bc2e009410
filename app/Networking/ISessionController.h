#pragma once
// The scene's session controller as the session manager holds it.
#include <memory>

#include "engine/Delegate.h"

namespace Varnok::Pano {
class Gallery;
}

namespace Networking {

class ISessionController {
 public:
  virtual ~ISessionController() = default;
  // A gallery was selected while in a room: false when the device should leave the room.
  virtual bool OnGallerySelected(const std::shared_ptr<Varnok::Pano::Gallery>& gallery) = 0;
  virtual void TakeoverSession() = 0;
  // Raised on a master switch and when listeners should re-read what the follow mode allows.
  engine::Delegate<void()> E_OnMasterSwitched;
  virtual void OnMasterAcquiredPresenter() { E_OnMasterSwitched(); }
};

}  // namespace Networking
