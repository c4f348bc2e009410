#pragma once
// Checks a local pano read back from the pano list against its files: its pictures must
// exist; a changed picture gets its warps read again and a new thumbnail; an unchanged one
// needs its thumbnail file (made again when missing). Answers arrive later, through the
// thumbnail plug-in. Main thread only.
#include <functional>
#include <memory>
#include <vector>

namespace Varnok::Pano {

class Pano;
class Picture;

class PanoValidator {
 public:
  enum class Files { Present, Missing, Unreadable };

  // The pano, or none when it is not valid.
  static void ValidatePanoAsync(const std::shared_ptr<Pano>& pano, std::function<void(const std::shared_ptr<Pano>&)> callback);
  static bool AreImagesValid(const std::vector<std::shared_ptr<Picture>>& images);
  // Missing only when a file is really gone; Unreadable when its folder cannot be read or
  // the shared storage it lies on is not there (a card out or not mounted).
  static Files CheckImages(const std::vector<std::shared_ptr<Picture>>& images);
  static void TryUpdatePanoAsync(const std::shared_ptr<Pano>& pano, std::function<void(bool)> onFinished);

  // Synchronous forms (thumbnails made at once). Only standard spherical panos pass.
  static bool ValidatePano(const std::shared_ptr<Pano>& pano);
  static bool IsSphericalPanoValid(const std::shared_ptr<Pano>& pano);
  // Reads the warps whatever the picture's MIME type; any failure gives false.
  static bool TryUpdatePano(const std::shared_ptr<Pano>& pano);
  static bool IsThumbnailValid(const std::shared_ptr<Picture>& thumbnail);
};

}  // namespace Varnok::Pano
