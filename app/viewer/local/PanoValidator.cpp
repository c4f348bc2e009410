/*
 * Decides whether a stored pano can still be shown, and repairs what can be made again from its
 * picture. Both the callback form and the blocking form first check the picture files, then
 * compare the picture with its recorded modification date. A changed picture has its warps and
 * information spots rebuilt before its thumbnail, while an unchanged one at most gets a new
 * thumbnail. A failed update does not restore the old values, so a pano that fails should be
 * dropped.
 */
#include "viewer/local/PanoValidator.h"

#include <algorithm>
#include <filesystem>

#include "engine/Platform.h"
#include "records/SceneObject/Warp.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"
#include "viewer/local/PanoThumbnailManager.h"
#include "viewer/local/RuntimePanoCreator.h"

namespace Varnok::Pano {

namespace fs = std::filesystem;

namespace {
// A picture on the shared storage while that storage is not there at all (a card taken out
// or not mounted yet): its file cannot be told gone.
bool OnAbsentSharedStorage(const std::string& path) {
  const std::string& root = engine::platform::SharedStorageRoot();
  if (root.empty()) return false;
  const fs::path base = fs::path(root).lexically_normal();
  const fs::path file = fs::path(path).lexically_normal();
  // Compares whole path components, so root "/sd" does not match "/sdcard/a.jpg". A root written
  // "/sd/" ends in an empty component, which the next line accepts as a match too.
  auto [baseEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  const bool under = baseEnd == base.end() || (std::next(baseEnd) == base.end() && baseEnd->empty());
  if (!under) return false;
  std::error_code ec;
  return !fs::is_directory(base, ec);
}
}  // namespace

// Pictures that are null or not local are skipped, so an empty list counts as Present. Unreadable
// outranks Missing: it returns at once, while a missing file only sets the result and lets the
// loop look at the rest.
PanoValidator::Files PanoValidator::CheckImages(const std::vector<std::shared_ptr<Picture>>& images) {
  Files result = Files::Present;
  for (auto& p : images) {
    if (!p || p->FileSource != FileSource::Local) continue;
    if (OnAbsentSharedStorage(p->FilePath)) return Files::Unreadable;
    std::error_code ec;
    const auto status = fs::status(p->FilePath, ec);
    // Only "no such file" and "not a directory" prove that a file is gone. Another error, such as
    // permission denied, says nothing about the file itself.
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
  // Unreadable pictures fail here just like missing ones; a caller that must tell them apart has
  // to ask CheckImages.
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
    // The picture is unchanged, so the stored warps and information spots are kept and only the
    // thumbnail is made again.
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
    // Records the new date, so that the next check can take the picture as unchanged.
    picture->UpdateLastModDate();
    pano->Warps = std::make_shared<std::vector<std::shared_ptr<Warp>>>();
    pano->InfoSpots = std::make_shared<std::vector<std::shared_ptr<InfoSpot>>>();
    std::string mime = picture->Mime;
    std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
    // Lists written before ".jpg" pictures were labelled JPEG still say "image/jpg".
    if (mime == "image/jpeg" || mime == "image/jpg") {
      *pano->Warps = WarpCreator::GetWarpsFromJPEGFile(picture->FilePath);
      // Runs after the "$" warp list because a pano description in the picture replaces those
      // warps. Without one, the warps just read stay.
      LocalPanoHelper::TryLoadPanoDataFromExif(picture->FilePath, *pano);
    }
    PanoThumbnailManager::CreateThumbnailAsync(pano, std::move(onFinished));
  } catch (const std::exception&) {
    onFinished(false);
  }
}

bool PanoValidator::ValidatePano(const std::shared_ptr<Pano>& pano) {
  if (!pano) return false;
  // Other pano types are turned down before any file is looked at.
  switch (pano->PanoType) {
    case PanoType::SphericalMonoStandard:
    case PanoType::SphericalStereoStandard:
      return IsSphericalPanoValid(pano);
    default:
      return false;
  }
}

bool PanoValidator::IsSphericalPanoValid(const std::shared_ptr<Pano>& pano) {
  if (!AreImagesValid(pano->Images)) return false;
  // A pano without a main picture also goes this way and gets false from TryUpdatePano.
  if (!pano->Image() || pano->Image()->HasBeenModified()) return TryUpdatePano(pano);
  // A new thumbnail is made only when the recorded file is absent.
  return IsThumbnailValid(pano->Thumbnail()) || PanoThumbnailManager::TryCreateThumbnail(*pano);
}

bool PanoValidator::TryUpdatePano(const std::shared_ptr<Pano>& pano) {
  try {
    auto picture = pano ? pano->Image() : nullptr;
    if (!picture) return false;
    picture->UpdateLastModDate();
    pano->Warps = std::make_shared<std::vector<std::shared_ptr<Warp>>>(WarpCreator::GetWarpsFromJPEGFile(picture->FilePath));
    pano->InfoSpots = std::make_shared<std::vector<std::shared_ptr<InfoSpot>>>();
    LocalPanoHelper::TryLoadPanoDataFromExif(picture->FilePath, *pano);
    return PanoThumbnailManager::TryCreateThumbnail(*pano);
  } catch (const std::exception&) {
    return false;
  }
}

bool PanoValidator::IsThumbnailValid(const std::shared_ptr<Picture>& thumbnail) {
  std::error_code ec;
  return thumbnail && fs::is_regular_file(thumbnail->FilePath, ec);
}

}  // namespace Varnok::Pano
