#pragma once
// The thumbnail files of panos made from pictures on the device: THUMBNAILS + a new GUID
// + ".jpg", 256 x 128, filtered. A made thumbnail also decides the pano's type from the
// picture's proportions. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Varnok::Pano {

class Pano;
class ViewableContent;

class PanoThumbnailManager {
 public:
  static constexpr int Width = 256;
  static constexpr int Height = 128;

  // The thumbnails folder is created the first time.
  static std::string GetNewThumbnailPath();
  // Synchronous. On success: the pano's type from the picture, and a new local thumbnail
  // picture with the pano image's MIME type. False leaves the pano as it was.
  static bool TryCreateThumbnail(Pano& pano);
  // Into a given file (the predefined content's thumbnails).
  static bool TryCreateThumbnail(Pano& pano, const std::string& outputPath);
  // The same through the asynchronous form; e_onFinished is required.
  static void CreateThumbnailAsync(const std::shared_ptr<Pano>& pano, std::function<void(bool)> e_onFinished);
  // Deletes every file directly in the thumbnails folder that is not the thumbnail of a
  // listed content (exact path comparison); sub-folders stay untouched.
  static void RemoveUnusedThumbnails(const std::vector<std::shared_ptr<ViewableContent>>& l_pano);
};

}  // namespace Varnok::Pano
