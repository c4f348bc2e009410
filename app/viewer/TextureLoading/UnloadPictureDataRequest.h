#pragma once
// How any subsystem releases a picture's textures (through the texture plug-in):
//   RequestProcessor<UnloadPictureDataRequest>::Instance().RunProcessFromRequest<UnloadPictureDataProcess>(request);
#include <memory>

#include "foundation/requests/Request.h"
#include "viewer/content_model/PictureData.h"

namespace Varnok::Pano {

class UnloadPictureDataResponse;

class UnloadPictureDataRequest : public Request<UnloadPictureDataResponse> {
 public:
  UnloadPictureDataRequest(std::shared_ptr<Varnok::Pano::PictureData> pictureData, bool isOperationAsync,
                           bool cleanupMemoryAfter)
      : PictureData(std::move(pictureData)), IsOperationAsync(isOperationAsync), CleanupMemoryAfter(cleanupMemoryAfter) {}

  std::shared_ptr<Varnok::Pano::PictureData> PictureData;
  bool IsOperationAsync;  // kept, not used by the unloader
  bool CleanupMemoryAfter;
};

class UnloadPictureDataResponse : public Response<UnloadPictureDataRequest> {
 public:
  using Response<UnloadPictureDataRequest>::Response;
};

}  // namespace Varnok::Pano
