/*
 * Takes one request from Loading to its response: Run hands it to the texture loader, and the
 * callback judges the outcome from the picture record, since it receives no arguments. Resolve is
 * the single exit for success and failure.
 */
#include "viewer/TextureLoading/LoadPictureDataProcess.h"

#include <exception>

#include "foundation/Extensions/StringExtensions.h"
#include "viewer/TextureLoading/TextureLoader.h"

namespace Varnok::Pano {

void LoadPictureDataProcess::Run(std::shared_ptr<LoadPictureDataRequest> request) {
  Request = request;
  _pictureData = request->PictureData;
  _pictureData->LoadState = LoadState::Loading;
  try {
    TextureLoader::Instance()->LoadPicture(
        request, MakeCallback<PictureCallback>(engine::Bind(this, &LoadPictureDataProcess::OnPictureLoaded)));
  } catch (const std::exception& e) {
    // An error of the response's own subscribers is theirs.
    if (_responded) throw;
    _pictureData->LoadState = LoadState::Failed;
    Resolve(false, e.what());
  }
}

void LoadPictureDataProcess::OnPictureLoaded() { SendResponse(); }

void LoadPictureDataProcess::SendResponse() {
  // Both conditions count: a record marked Loaded but without a first texture is answered as a
  // failure.
  if (_pictureData->LoadState == LoadState::Loaded && _pictureData->Texture()) {
    Resolve(true, "");
    return;
  }
  Resolve(false, StringExtensions::Form("{0} texture not found at path: {1}", engine::json::EnumName(_pictureData->FileSource),
                                        _pictureData->FilePath + " or loading failed due to insufficient memory"));
}

void LoadPictureDataProcess::Resolve(bool success, std::string message) {
  // Set before subscribers run, so if one throws during a synchronous load, Run rethrows instead
  // of answering a second time.
  _responded = true;
  Request->Resolve(std::make_shared<LoadPictureDataResponse>(Request, success, std::move(message), 0));
  OnProcessFinished();
}

}  // namespace Varnok::Pano
