#pragma once
// Runs one UnloadPictureDataRequest: the textures go through the texture plug-in's removal;
// an error raised by the unloader is answered with a failed response carrying its message.
#include <memory>
#include <string>

#include "foundation/requests/Process.h"
#include "viewer/TextureLoading/UnloadPictureDataRequest.h"

namespace Varnok::Pano {

class UnloadPictureDataProcess : public Process<UnloadPictureDataRequest> {
 public:
  void Run(std::shared_ptr<UnloadPictureDataRequest> request) override;
  void OnTextureUnloaded();
  void SendResponse(bool success, std::string message);

 private:
  std::shared_ptr<Varnok::Pano::PictureData> _pictureData;
  bool _responded = false;
};

}  // namespace Varnok::Pano
