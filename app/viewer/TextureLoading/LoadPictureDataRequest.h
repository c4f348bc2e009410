#pragma once
// How any subsystem asks for a picture's textures: build the request, subscribe to its
// E_OnRequestResolved, then
//   RequestProcessor<LoadPictureDataRequest>::Instance().RunProcessFromRequest<LoadPictureDataProcess>(request);
// The response succeeds when the picture ended Loaded with a first texture.
#include <cstdint>
#include <memory>

#include "engine/render/RenderTypes.h"
#include "foundation/requests/Request.h"
#include "viewer/content_model/PictureData.h"

namespace Varnok::Pano {

class LoadPictureDataResponse;

class LoadPictureDataRequest : public Request<LoadPictureDataResponse> {
 public:
  LoadPictureDataRequest(std::shared_ptr<Varnok::Pano::PictureData> pictureData, bool isOperationAsync,
                         bool useMipmaps, bool cleanupMemoryAfter, engine::render::FilterMode filterMode,
                         int32_t anisoLevel)
      : PictureData(std::move(pictureData)),
        IsOperationAsync(isOperationAsync),
        UseMipmaps(useMipmaps),
        CleanupMemoryAfter(cleanupMemoryAfter),
        FilterMode(filterMode),
        AnisoLevel(anisoLevel) {}

  std::shared_ptr<Varnok::Pano::PictureData> PictureData;  // the record to fill
  // true: a tiled load through the texture plug-in, finished in a later frame; false: a
  // synchronous decode within the call.
  bool IsOperationAsync;
  bool UseMipmaps;
  bool CleanupMemoryAfter;
  engine::render::FilterMode FilterMode;
  int32_t AnisoLevel;
};

class LoadPictureDataResponse : public Response<LoadPictureDataRequest> {
 public:
  using Response<LoadPictureDataRequest>::Response;
};

}  // namespace Varnok::Pano
