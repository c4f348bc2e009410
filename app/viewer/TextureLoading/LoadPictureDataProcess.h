#pragma once
// Runs one LoadPictureDataRequest through the texture loader and resolves it once: success
// when the picture ended Loaded with a first texture, else "{source} texture not found at
// path: {path} or loading failed due to insufficient memory". A picture that cannot be
// loaded at all (a Remote source, an unreadable GIF) ends Failed with the error's message.
#include <memory>
#include <string>

#include "foundation/requests/Process.h"
#include "viewer/TextureLoading/LoadPictureDataRequest.h"

namespace Varnok::Pano {

class LoadPictureDataProcess : public Process<LoadPictureDataRequest> {
 public:
  void Run(std::shared_ptr<LoadPictureDataRequest> request) override;
  void OnPictureLoaded();
  void SendResponse();

 private:
  void Resolve(bool success, std::string message);

  std::shared_ptr<Varnok::Pano::PictureData> _pictureData;
  bool _responded = false;
};

}  // namespace Varnok::Pano
