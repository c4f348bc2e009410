/*
 * Searches the inherited content list from front to back for an exact path match, skipping empty
 * entries and those without a picture or video data; a miss clears the out parameter, so a
 * caller's earlier pointer doesn't survive it.
 */
#include "viewer/libraries/PanoLibrary.h"

#include "viewer/content_model/Picture.h"
#include "viewer/content_model/VideoData.h"

namespace Varnok::Pano {

bool PanoLibrary::TryGetPano(const std::string& imagePath, std::shared_ptr<Varnok::Pano::Pano>& pano) const {
  for (auto& item : content)
    if (item && item->Image() && item->Image()->FilePath == imagePath) {
      pano = item;
      return true;
    }
  pano = nullptr;
  return false;
}

bool VideoPanoLibrary::TryGetPano(const std::string& path, std::shared_ptr<VideoPano>& videoPano) const {
  for (auto& item : content)
    if (item && item->Data && item->Data->FilePath == path) {
      videoPano = item;
      return true;
    }
  videoPano = nullptr;
  return false;
}

}  // namespace Varnok::Pano
