#pragma once
// A gallery: its panoramics (the first is the landing panoramic), floor plan, space,
// branding and owner. Built by its loader, then Setup runs once before it enters the main
// library; Update applies later records of the same id; Dismiss runs when a library
// removes it. Every panoramic of a gallery is Hidden: it has no tile of its own.
//
// Cache files live in USER_GALLERIES + gallery id + "/"; every path made from an id of the
// document is joined through engine::paths (a hostile id in a record being built throws
// engine::paths::UnsafePathError; a hostile thumbnail id means "no such file").
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/content_model/MiniMap.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/VideoPano.h"
#include "viewer/content_model/ViewableContent.h"

class RemoteGallery;
class RemoteMiniMap;
class RemoteCustomSettings;

namespace Varnok {
class UserInfo;
}

namespace Varnok::Pano {

class Gallery : public ViewableContent {
 public:
  Gallery();
  // Id, name, parent id, timestamp, space type, fade style, owner and branding from the
  // record, not predefined; a forced CrossTour follow mode is kept as TourOnly.
  Gallery(const RemoteGallery& remoteGallery, std::vector<std::shared_ptr<PanoramicContent>> panoramics,
          std::shared_ptr<Picture> thumbnail, std::shared_ptr<Varnok::Pano::MiniMap> miniMap);

  std::vector<std::shared_ptr<PanoramicContent>> Panoramics;
  std::vector<std::shared_ptr<Pano>> Panos;         // merged into Panoramics by Setup
  std::vector<std::shared_ptr<VideoPano>> Videos;   // merged after Panos
  std::shared_ptr<Varnok::Pano::MiniMap> MiniMap;
  Varnok::Pano::SpaceType SpaceType = Varnok::Pano::SpaceType::UserSpace;
  std::optional<FollowMode> ForcedFollowMode;
  std::string ThumbnailTimestamp;
  bool GalleryUpdatedWhenInView = false;
  std::shared_ptr<Varnok::UserInfo> Owner;
  std::shared_ptr<RemoteCustomSettings> CustomSettingsInfo;
  bool hasDepthmap = false;  // the id is "DepthMap"; nothing reads it

  // The first panoramic; throws std::out_of_range for an empty gallery.
  const std::shared_ptr<PanoramicContent>& LandingPanoramic() const;

  Varnok::Pano::ViewableType ViewableType() const override { return Varnok::Pano::ViewableType::Gallery; }
  void SetViewableType(Varnok::Pano::ViewableType) override {}

  // Panos, then Videos, appended to Panoramics; tile; thumbnail; panoramics; floor plan.
  void Setup();
  // Each panoramic: Hidden, Setup, video destination, constellation against the gallery,
  // parent id, owner and source of the gallery.
  void SetupPanoramics();
  // Each floor-plan warp leads to the first panoramic with its destination id (a warp
  // with no match keeps what it had).
  void SetupMiniMap();
  void Update(const RemoteGallery& remoteGallery);
  // The tile's ContentDownloadStatus lock follows DownloadStatus, then its animator gets
  // "Normal" or "Disabled" by whether its button is interactable.
  void RefreshThumbnail();
  void SetUpPanoramic(const std::string& panoId);
  // Replaces the panoramic with the record's id by a new predefined Pano, same index.
  void ReloadPanoramic(const RemotePanoramic& remotePanoramic, const std::string& contentDirectory);
  void UpdateParentID(const std::string& parentId) { ParentId = parentId; }

  void LoadPanoramics(const RemoteGallery& remoteGallery, const std::string& contentDirectory);
  void LoadBackgroundMusic(const RemoteGallery& remoteGallery, const std::string& contentDirectory);
  void LoadMinimap(const RemoteMiniMap* remoteMiniMap, const std::string& outputDirectory);

  // USER_GALLERIES + id + "/"; throws engine::paths::UnsafePathError for a hostile id.
  static std::string ContentFolder(const std::string& galleryId);

 private:
  void SetupPanoramic(const std::shared_ptr<PanoramicContent>& panoramic);
  void ApplyDownloadLock();
};

}  // namespace Varnok::Pano
