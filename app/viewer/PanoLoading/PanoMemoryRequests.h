#pragma once
// Requests, responses and process bases of the pano load and unload processes. A load or
// unload request names a still pano (Pano) or a video pano (VideoPano), never both.
// IsOperationAsync: loads go through the texture plug-in and finish in later frames; an
// asynchronous unload of a still pano releases nothing until the viewer manager reports
// that it is ready with the next pano.
//
// Every concrete process accepts only its own request type (another throws
// InvalidCastError), answers once with its own response type, empty ErrorMessage and
// ErrorCode 0, so IsOperationSuccessful carries the outcome; then it reports its end.
// An unload whose wait for the viewer was dropped answers IsCancelled (and unsuccessful):
// it released nothing. Main thread only.
#include <memory>

#include "foundation/requests/Process.h"
#include "foundation/requests/Request.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/VideoPano.h"

namespace Varnok::Pano {

class LoadPanoIntoMemoryResponse;
class UnloadPanoFromMemoryResponse;

class LoadPanoIntoMemoryRequest : public Request<LoadPanoIntoMemoryResponse> {
 public:
  std::shared_ptr<Varnok::Pano::Pano> Pano;
  std::shared_ptr<Varnok::Pano::VideoPano> VideoPano;
  bool IsOperationAsync = false;

 protected:
  LoadPanoIntoMemoryRequest(std::shared_ptr<Varnok::Pano::Pano> pano, bool isOperationAsync)
      : Pano(std::move(pano)), IsOperationAsync(isOperationAsync) {}
  LoadPanoIntoMemoryRequest(std::shared_ptr<Varnok::Pano::VideoPano> videoPano, bool isOperationAsync)
      : VideoPano(std::move(videoPano)), IsOperationAsync(isOperationAsync) {}
};

class LoadPanoIntoMemoryResponse : public Response<LoadPanoIntoMemoryRequest> {
 protected:
  using Response<LoadPanoIntoMemoryRequest>::Response;
};

class LoadPanoIntoMemoryProcess : public Process<LoadPanoIntoMemoryRequest> {};

class UnloadPanoFromMemoryRequest : public Request<UnloadPanoFromMemoryResponse> {
 public:
  std::shared_ptr<Varnok::Pano::Pano> Pano;
  std::shared_ptr<Varnok::Pano::VideoPano> VideoPano;
  bool IsOperationAsync = false;

 protected:
  UnloadPanoFromMemoryRequest() = default;
};

class UnloadPanoFromMemoryResponse : public Response<UnloadPanoFromMemoryRequest> {
 public:
  // Settled without running: the viewer dropped the ready notice the unload waited for.
  bool IsCancelled = false;

 protected:
  using Response<UnloadPanoFromMemoryRequest>::Response;
};

class UnloadPanoFromMemoryProcess : public Process<UnloadPanoFromMemoryRequest> {};

#define VIEWER_PANO_LOAD_TYPES(RequestName, ResponseName, PanoKind)                                       \
  class RequestName : public LoadPanoIntoMemoryRequest {                                                  \
   public:                                                                                                \
    RequestName(std::shared_ptr<Varnok::Pano::PanoKind> pano, bool isOperationAsync)                      \
        : LoadPanoIntoMemoryRequest(std::move(pano), isOperationAsync) {}                                 \
  };                                                                                                      \
  class ResponseName : public LoadPanoIntoMemoryResponse {                                                \
   public:                                                                                                \
    ResponseName(std::shared_ptr<LoadPanoIntoMemoryRequest> request, bool isOperationSuccessful,          \
                 std::string errorMessage, int errorCode)                                                 \
        : LoadPanoIntoMemoryResponse(std::move(request), isOperationSuccessful, std::move(errorMessage), \
                                     errorCode) {}                                                        \
  };

#define VIEWER_PANO_UNLOAD_TYPES(RequestName, ResponseName, PanoKind, Member)                               \
  class RequestName : public UnloadPanoFromMemoryRequest {                                                  \
   public:                                                                                                  \
    RequestName(std::shared_ptr<Varnok::Pano::PanoKind> pano, bool isOperationAsync) {                      \
      Member = std::move(pano);                                                                             \
      IsOperationAsync = isOperationAsync;                                                                  \
    }                                                                                                       \
  };                                                                                                        \
  class ResponseName : public UnloadPanoFromMemoryResponse {                                                \
   public:                                                                                                  \
    ResponseName(std::shared_ptr<UnloadPanoFromMemoryRequest> request, bool isOperationSuccessful,          \
                 std::string errorMessage, int errorCode)                                                   \
        : UnloadPanoFromMemoryResponse(std::move(request), isOperationSuccessful, std::move(errorMessage), \
                                       errorCode) {}                                                        \
  };

VIEWER_PANO_LOAD_TYPES(LoadSphericalPanoIntoMemoryRequest, LoadSphericalPanoIntoMemoryResponse, Pano)
VIEWER_PANO_LOAD_TYPES(LoadVstripPanoIntoMemoryRequest, LoadVstripPanoIntoMemoryResponse, Pano)
VIEWER_PANO_LOAD_TYPES(LoadSphericalPanoWithDepthmapIntoMemoryRequest, LoadSphericalPanoWithDepthmapIntoMemoryResponse,
                       Pano)
VIEWER_PANO_LOAD_TYPES(LoadSphericalVideoPanoImageSpotsIntoMemoryRequest, LoadVideoImageSpotsResponse, VideoPano)

VIEWER_PANO_UNLOAD_TYPES(UnloadSphericalPanoFromMemoryRequest, UnloadSphericalPanoFromMemoryResponse, Pano, Pano)
VIEWER_PANO_UNLOAD_TYPES(UnloadVstripPanoFromMemoryRequest, UnloadVstripPanoFromMemoryResponse, Pano, Pano)
VIEWER_PANO_UNLOAD_TYPES(UnloadSphericalPanoWithDepthmapFromMemoryRequest,
                         UnloadSphericalPanoWithDepthmapFromMemoryResponse, Pano, Pano)
VIEWER_PANO_UNLOAD_TYPES(UnloadPanoImageSpotsRequest, UnloadPanoImageSpotsResponse, VideoPano, VideoPano)

#undef VIEWER_PANO_LOAD_TYPES
#undef VIEWER_PANO_UNLOAD_TYPES

}  // namespace Varnok::Pano
