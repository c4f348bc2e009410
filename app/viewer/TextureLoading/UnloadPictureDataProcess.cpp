/*
 * Turns the unloader's callback or exception into a response. Run starts the unload, and either
 * OnTextureUnloaded or the catch block goes through SendResponse, which resolves the request and
 * then ends the process.
 */
#include "viewer/TextureLoading/UnloadPictureDataProcess.h"

#include <exception>

#include "viewer/TextureLoading/TextureUnloader.h"

namespace Varnok::Pano {

void UnloadPictureDataProcess::Run(std::shared_ptr<UnloadPictureDataRequest> request) {
  Request = request;
  _pictureData = request->PictureData;
  try {
    TextureUnloader::Instance()->UnloadPicture(_pictureData,
                                               MakeCallback<PictureCallback>(
                                                   engine::Bind(this, &UnloadPictureDataProcess::OnTextureUnloaded)),
                                               request->CleanupMemoryAfter, true);
  } catch (const std::exception& e) {
    // The callback runs inside UnloadPicture, so an error can still follow the success response,
    // for example from the clean-up. It is passed on, as the request is already answered.
    if (_responded) throw;
    SendResponse(false, e.what());
  }
}

void UnloadPictureDataProcess::OnTextureUnloaded() { SendResponse(true, ""); }

void UnloadPictureDataProcess::SendResponse(bool success, std::string message) {
  // Set before Resolve, so an error thrown while resolving is not answered a second time.
  _responded = true;
  Request->Resolve(std::make_shared<UnloadPictureDataResponse>(Request, success, std::move(message), 0));
  OnProcessFinished();
}

}  // namespace Varnok::Pano
