/*
 * Sends a load or unload request through its processor and hands back a shared Answer that a
 * callback fills in. Load and Unload build the request and name the process and response types,
 * and Run does the common work. A request may be resolved within the call or in a later frame, so
 * callers check resolved() and step frames until it is true.
 */
#pragma once
// Running picture load and unload requests the way callers do, recording the answer.
#include <memory>
#include <string>

#include "foundation/requests/Process.h"
#include "viewer/TextureLoading/LoadPictureDataProcess.h"
#include "viewer/TextureLoading/UnloadPictureDataProcess.h"

namespace texturetest {

// success and message mean something only once resolved() is true; before that they hold their
// defaults.
struct Answer {
  int resolutions = 0;
  bool success = false;
  std::string message;
  bool resolved() const { return resolutions > 0; }
};

template <class TRequest, class TProcess, class TResponse>
std::shared_ptr<Answer> Run(const std::shared_ptr<TRequest>& request) {
  auto answer = std::make_shared<Answer>();
  // Attached before the process runs, because a synchronous request is resolved inside the call
  // below. The callback holds its own reference to the answer, which therefore stays valid if the
  // caller drops it.
  request->E_OnRequestResolved += typename TRequest::TypedCallback([answer](const std::shared_ptr<TResponse>& r) {
    ++answer->resolutions;
    answer->success = r->IsOperationSuccessful();
    answer->message = r->ErrorMessage();
  });
  Varnok::RequestProcessor<TRequest>::Instance().template RunProcessFromRequest<TProcess>(request);
  return answer;
}

inline std::shared_ptr<Answer> Load(const std::shared_ptr<Varnok::Pano::PictureData>& picture, bool async,
                                    engine::render::FilterMode filter = engine::render::FilterMode::Point,
                                    bool mipmaps = false) {
  auto request = std::make_shared<Varnok::Pano::LoadPictureDataRequest>(picture, async, mipmaps, false, filter, 1);
  return Run<Varnok::Pano::LoadPictureDataRequest, Varnok::Pano::LoadPictureDataProcess,
             Varnok::Pano::LoadPictureDataResponse>(request);
}

inline std::shared_ptr<Answer> Unload(const std::shared_ptr<Varnok::Pano::PictureData>& picture) {
  auto request = std::make_shared<Varnok::Pano::UnloadPictureDataRequest>(picture, false, false);
  return Run<Varnok::Pano::UnloadPictureDataRequest, Varnok::Pano::UnloadPictureDataProcess,
             Varnok::Pano::UnloadPictureDataResponse>(request);
}

}  // namespace texturetest
