#pragma once
// Panos made at run time from one picture file on the device: named after the file, with
// the warps of the picture's EXIF warp list, a thumbnail (which also gives the pano type)
// and set up for the viewer.
//
// EXIF warp list: XPTitle (40091), else ImageDescription (270), when it starts with "$":
// records separated by "$", fields by "%": name % destination id % longitude % latitude
// [% radius [% size [% landing angle]]]. A pano description (JSON, the local pano list's
// form) in XPComment (40092) may supply warps and information spots.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "foundation/singletons/SingletonBasis.h"

class Warp;

namespace Varnok::Pano {

class Pano;
class PanoLibrary;

class RuntimePanoCreator : public MonoSingleton<RuntimePanoCreator> {
 public:
  static inline engine::Delegate<void(const std::shared_ptr<Pano>&)> E_OnPanoCreated;
  static inline engine::Delegate<void()> E_OnPanoCreationFailure;
  static void ResetStatics() {
    E_OnPanoCreated = nullptr;
    E_OnPanoCreationFailure = nullptr;
  }

  // Null after a failed thumbnail (E_OnPanoCreationFailure is raised in any case).
  std::shared_ptr<Pano> Create(const std::string& imagePath, bool shouldNotifyListeners, bool hiddenAttribute);
  void CreateAsync(const std::string& imagePath, std::function<void(const std::shared_ptr<Pano>&)> onCreated);
  static void RefreshThumbnail(const std::shared_ptr<Pano>& pano);

  // Warps of `pano` without a destination get the pano the library holds for folder +
  // destination id + ".jpeg" (bare destination ids only).
  static void FillLocalPanoWarpDestination(const std::shared_ptr<Pano>& pano, const std::string& folder,
                                           const PanoLibrary& library);
};

struct WarpCreator {
  static std::vector<std::shared_ptr<Warp>> GetWarpsFromJPEGFile(const std::string& filePath);
  static bool CheckIfExifTagValueIsValid(const std::string& value);
  static std::vector<std::shared_ptr<Warp>> ParseToWarps(const std::string& text);
};

struct LocalPanoHelper {
  // From XPComment (40092): the description's warps and information spots replace the
  // pano's (an empty list each when it has none). False changes nothing.
  static bool TryLoadPanoDataFromExif(const std::string& imagePath, Pano& destinationPano);
  static bool TryGetPanoFromJson(const std::string& json, std::shared_ptr<Pano>& pano);
  // Files directly in the folder ending in ".jpg", ".png" or ".jpeg" (any case); the
  // folder is created when missing (giving none); any failure gives none.
  static std::vector<std::string> GetPanoTexturePaths(const std::string& folder);
  // "image/" + the extension without its dots; "image/jpeg" without an extension.
  static std::string MimeFromPath(const std::string& path);
  // A destination id that can name a file of the picture's own folder: a bare name.
  static bool IsBareFileName(const std::string& id);
};

}  // namespace Varnok::Pano
