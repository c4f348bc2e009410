#include "viewer/local/PanoValidator.h"

#include <algorithm>
#include <filesystem>

#include "records/SceneObject/Warp.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"
#include "viewer/local/PanoThumbnailManager.h"
#include "viewer/local/RuntimePanoCreator.h"

namespace Varnok::Pano {

namespace fs = std::filesystem;

PanoValidator::Files PanoValidator::CheckImages(const std::vector<std::shared_ptr<Picture>>& images) {
  Files result = Files::Present;
  for (auto& p : images) {
    if (!p || p->FileSource != FileSource::Local) continue;
    std::error_code ec;
    const auto status = fs::status(p->FilePath, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) return Files::Unreadable;
    if (!fs::is_regular_file(status)) result = Files::Missing;
  }
  return result;
}

bool PanoValidator::AreImagesValid(const std::vector<std::shared_ptr<Picture>>& images) {
  return CheckImages(images) == Files::Present;
}

void PanoValidator::ValidatePanoAsync(const std::shared_ptr<Pano>& pano,
                                      std::function<void(const std::shared_ptr<Pano>&)> callback) {
  if (!pano || !AreImagesValid(pano->Images)) {
    callback(nullptr);
    return;
  }
  auto answer = [pano, callback](bool ok) { callback(ok ? pano : nullptr); };
  if (pano->Image() && !pano->Image()->HasBeenModified()) {
    std::error_code ec;
    if (pano->Thumbnail() && fs::is_regular_file(pano->Thumbnail()->FilePath, ec)) {
      callback(pano);
      return;
    }
    PanoThumbnailManager::CreateThumbnailAsync(pano, answer);
    return;
  }
  TryUpdatePanoAsync(pano, answer);
}

void PanoValidator::TryUpdatePanoAsync(const std::shared_ptr<Pano>& pano, std::function<void(bool)> onFinished) {
  try {
    auto picture = pano->Image();
    if (!picture) {
      onFinished(false);
      return;
    }
    picture->UpdateLastModDate();
    pano->Warps = std::make_shared<std::vector<std::shared_ptr<Warp>>>();
    pano->InfoSpots = std::make_shared<std::vector<std::shared_ptr<InfoSpot>>>();
    std::string mime = picture->Mime;
    std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
    if (mime == "image/jpeg") {
      *pano->Warps = WarpCreator::GetWarpsFromJPEGFile(picture->FilePath);
      LocalPanoHelper::TryLoadPanoDataFromExif(picture->FilePath, *pano);
    }
    PanoThumbnailManager::CreateThumbnailAsync(pano, std::move(onFinished));
  } catch (const std::exception&) {
    onFinished(false);
  }
}

}  // namespace Varnok::Pano
