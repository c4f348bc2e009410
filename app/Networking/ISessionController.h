#pragma once
// The scene's session controller as the session manager holds it.
#include <memory>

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
};

}  // namespace Networking
