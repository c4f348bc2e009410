/*
 * Builds a viewable pano from a single picture path and reads the extra data stored in the
 * picture's EXIF tags. Creation starts with a provisional mono spherical pano, since the real type
 * is known only once the thumbnail has been made; the picture record is then replaced to suit that
 * type, and Setup runs last. Create does this in one blocking call and raises events, while
 * CreateAsync answers through its callback alone. The warp and EXIF helpers are also what
 * PanoValidator uses to refresh a changed picture.
 */
#include "viewer/local/RuntimePanoCreator.h"

#include <algorithm>
#include <filesystem>

#include "engine/Json.h"
#include "engine/Log.h"
#include "foundation/singletons/Coroutiner.h"
#include "records/SceneObject/Warp.h"
#include "viewer/TextureLoading/ExifHelper.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/content_model/Picture.h"
#include "viewer/libraries/PanoLibrary.h"
#include "viewer/local/LocalPanoList.h"
#include "viewer/local/PanoThumbnailManager.h"
#include "viewer/local/ThumbnailPlugin.h"

namespace Varnok::Pano {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Number of tile columns in the picture: 12 for a horizontal stereo cube strip, 6 for a mono one,
// and 1 for the other types.
int TilesColsFor(PanoType type) {
  if (type == PanoType::CubeStripStereoHorizontal) return 12;
  if (type == PanoType::CubeStripMonoHorizontal) return 6;
  return 1;
}

// The pano as both creations start it.
std::shared_ptr<Pano> Build(const std::string& imagePath, const std::string& pictureMime) {
  // "/d/beach.v2.jpg" gives "beach.v2.jpg" as the first argument and "beach.v2" as the second,
  // since only the last extension is cut off.
  const fs::path path(imagePath);
  auto picture = std::make_shared<Picture>(imagePath, FileSource::Local, pictureMime, 1, 1);
  auto pano = std::make_shared<Pano>(path.filename().string(), path.stem().string(), PanoType::SphericalMonoStandard,
                                     picture, nullptr, std::make_shared<std::vector<std::shared_ptr<Warp>>>(), nullptr,
                                     false, ContentAttribute::None);
  pano->Source = ViewableSource::LocalStorage;
  return pano;
}

// Pictures that are not JPEG get an empty list, not a null one, so the warps can be walked without
// a check.
void ReadWarps(Pano& pano, const std::string& imagePath, const std::string& mime) {
  auto warps = std::make_shared<std::vector<std::shared_ptr<Warp>>>();
  if (Lower(mime) == "image/jpeg") *warps = WarpCreator::GetWarpsFromJPEGFile(imagePath);
  pano.Warps = warps;
}

// After a thumbnail: the picture record for the pano's type.
void ReplacePicture(Pano& pano, const std::string& imagePath, const std::string& mime) {
  // The first record was built with one column. If the thumbnail turned the type into a mono cube
  // strip, the new record has 6.
  pano.SetImage(std::make_shared<Picture>(imagePath, FileSource::Local, mime, TilesColsFor(pano.PanoType), 1));
  pano.DownloadStatus = DownloadStatus::Downloaded;
}

}  // namespace

std::shared_ptr<Pano> RuntimePanoCreator::Create(const std::string& imagePath, bool shouldNotifyListeners,
                                                 bool hiddenAttribute) {
  // The decoder goes by the type: a PNG labelled as a JPEG would never open.
  const std::string fileMime = LocalPanoHelper::MimeFromPath(imagePath);
  auto pano = Build(imagePath, fileMime);
  pano->Image()->UpdateLastModDate();
  ReadWarps(*pano, imagePath, fileMime);
  if (hiddenAttribute) pano->Attribute = ContentAttribute::Hidden;
  const bool made = PanoThumbnailManager::TryCreateThumbnail(*pano);
  // Called before the result is tested, so it happens after a failed thumbnail as well.
  Coroutiner::UnloadUnusedAssets();
  if (!made) {
    ActionExtentions::InvokeIfNotNull(E_OnPanoCreationFailure);
    return nullptr;
  }
  const std::string mime = pano->Image()->Mime;
  ReplacePicture(*pano, imagePath, mime);
  if (Lower(mime) == "image/jpeg") ReadWarps(*pano, imagePath, mime);
  // Needs the final type and picture record, so it follows ReplacePicture. It also precedes the
  // event, so listeners receive a pano that is already set up.
  pano->Setup();
  if (shouldNotifyListeners) ActionExtentions::InvokeIfNotNull(E_OnPanoCreated, pano);
  return pano;
}

void RuntimePanoCreator::CreateAsync(const std::string& imagePath,
                                     std::function<void(const std::shared_ptr<Pano>&)> onCreated) {
  const std::string mime = LocalPanoHelper::MimeFromPath(imagePath);
  auto pano = Build(imagePath, mime);
  ReadWarps(*pano, imagePath, mime);
  pano->Image()->UpdateLastModDate();
  // The lambda owns the pano. The thumbnail manager keeps only a weak pointer, so without this
  // capture the pano would be gone before the answer came.
  PanoThumbnailManager::CreateThumbnailAsync(pano, [pano, imagePath, mime, onCreated](bool success) {
    std::shared_ptr<Pano> answer;
    if (success) {
      ReplacePicture(*pano, imagePath, mime);
      pano->Setup();
      answer = pano;
    }
    // Gets null after a failure; no event is raised in this form. It runs before RefreshThumbnail,
    // which does nothing for a pano without a view object, so one attached by the callback is
    // refreshed too.
    if (onCreated) onCreated(answer);
    if (answer) RefreshThumbnail(answer);
  });
}

void RuntimePanoCreator::RefreshThumbnail(const std::shared_ptr<Pano>& pano) {
  if (!pano || !pano->ViewObject) return;
  if (pano->ViewObject->Button) pano->ViewObject->Button->interactable = true;
  if (auto animator = pano->ViewObject->Animator) {
    // Clears a trigger that may still be pending before setting it afresh.
    animator->ResetTrigger("Normal");
    animator->SetTrigger("Normal");
  }
}

void RuntimePanoCreator::FillLocalPanoWarpDestination(const std::shared_ptr<Pano>& pano, const std::string& folder,
                                                      const PanoLibrary& library) {
  if (!pano || !pano->Warps) return;
  for (auto& warp : *pano->Warps) {
    // The link is weak, so panos that lead to each other do not keep one another alive. A link
    // whose pano has since been destroyed counts as empty and is filled again.
    if (!warp || !warp->DestinationPanoramic.expired()) continue;
    // The id becomes part of a path, so one like "../x" must not lead out of the folder.
    if (!LocalPanoHelper::IsBareFileName(warp->DestinationId)) continue;
    std::shared_ptr<Pano> destination;
    // Plain joining: "/d/" and "beach" look up "/d/beach.jpeg", so the folder must end with a
    // separator. Warps that find no pano are left as they are.
    if (library.TryGetPano(folder + warp->DestinationId + ".jpeg", destination)) warp->DestinationPanoramic = destination;
  }
}

// ---- warps from pictures ----

std::vector<std::shared_ptr<Warp>> WarpCreator::GetWarpsFromJPEGFile(const std::string& filePath) {
  std::string value;
  // The second tag is read only when the first is absent. A first tag that does not start with "$"
  // therefore gives no warps, whatever the second holds.
  if (!ExifHelper::TryGetExifTagFromFile(filePath, 40091, value)) ExifHelper::TryGetExifTagFromFile(filePath, 270, value);
  if (!CheckIfExifTagValueIsValid(value)) return {};
  return ParseToWarps(value);
}

bool WarpCreator::CheckIfExifTagValueIsValid(const std::string& value) { return !value.empty() && value[0] == '$'; }

// "$a%b%1%2$c%d%3%4" has separators at 0 and 8: the empty piece before the first is skipped, then
// "a%b%1%2" and "c%d%3%4" are parsed. A record that cannot be parsed is dropped without affecting
// the others.
std::vector<std::shared_ptr<Warp>> WarpCreator::ParseToWarps(const std::string& text) {
  std::vector<std::shared_ptr<Warp>> warps;
  size_t start = 0;
  // A start equal to the size is allowed: after a closing "$" the last piece is empty, no further
  // separator is found, and the loop ends.
  while (start <= text.size()) {
    const size_t at = text.find('$', start);
    const std::string record = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    std::shared_ptr<Warp> warp;
    if (!record.empty() && Warp::TryParse(record, warp)) warps.push_back(warp);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return warps;
}

// ---- helpers ----

bool LocalPanoHelper::TryGetPanoFromJson(const std::string& json, std::shared_ptr<Pano>& pano) {
  pano = nullptr;
  try {
    pano = PanoFromJson(engine::json::Json::parse(json));
    return pano != nullptr;
  } catch (const std::exception&) {
    pano = nullptr;
    return false;
  }
}

bool LocalPanoHelper::TryLoadPanoDataFromExif(const std::string& imagePath, Pano& destinationPano) {
  std::string value;
  if (!ExifHelper::TryGetExifTagFromFile(imagePath, 40092, value)) return false;
  std::shared_ptr<Pano> parsed;
  // The whole description is parsed before the destination is touched, so a broken one leaves its
  // lists as they were. Name, type and pictures in the description are ignored.
  if (!TryGetPanoFromJson(value, parsed)) return false;
  destinationPano.Warps = parsed->Warps ? parsed->Warps : std::make_shared<std::vector<std::shared_ptr<Warp>>>();
  destinationPano.InfoSpots =
      parsed->InfoSpots ? parsed->InfoSpots : std::make_shared<std::vector<std::shared_ptr<InfoSpot>>>();
  return true;
}

std::vector<std::string> LocalPanoHelper::GetPanoTexturePaths(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    return paths;
  }
  for (auto& entry : fs::directory_iterator(folder, ec)) {
    // Lower case serves the comparison only; the path returned keeps the file's own spelling.
    const std::string name = Lower(entry.path().filename().string());
    // The length is tested first, because for a name shorter than the suffix the subtraction would
    // wrap round to a huge position.
    auto ends = [&](const char* suffix) {
      const std::string s = suffix;
      return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".jpg") || ends(".png") || ends(".jpeg")) paths.push_back(entry.path().string());
  }
  if (ec) return {};
  return paths;
}

std::string LocalPanoHelper::MimeFromPath(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  extension.erase(std::remove(extension.begin(), extension.end(), '.'), extension.end());
  // One name per picture format, whatever the file's spelling: ".jpg" is a JPEG too.
  const std::string lower = Lower(extension);
  if (extension.empty() || lower == "jpg" || lower == "jpeg") return "image/jpeg";
  if (lower == "png") return "image/png";
  // Other formats keep the spelling of the extension, so "a.WebP" gives "image/WebP". Code that
  // compares these types must allow for letter case.
  return "image/" + extension;
}

// "beach" passes; an empty id, "..", "sub/beach" and "sub\beach" do not. A zero character is
// refused because system calls would end the path there.
bool LocalPanoHelper::IsBareFileName(const std::string& id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos &&
         id.find('\\') == std::string::npos && id.find('\0') == std::string::npos;
}

}  // namespace Varnok::Pano
