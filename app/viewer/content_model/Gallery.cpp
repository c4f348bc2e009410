/*
 * Turns a gallery record into live panoramics, music and a floor plan, and keeps them current as
 * newer records arrive. The Load methods build new objects from the record, and the Setup methods
 * then link those objects to each other and to the gallery. Loading must therefore come before
 * set-up, as Update does it, since fresh objects carry no links. Panoramics is the shared list on
 * which warps, constellations and video destinations are resolved. The tile, when there is one,
 * follows DownloadStatus through a lock.
 */
#include "viewer/content_model/Gallery.h"

#include <stdexcept>

#include "foundation/Directories.h"
#include "records/Remote/RemoteGallery.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/Project.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

Gallery::Gallery() = default;

// Panos and Videos stay empty here, so Setup merges nothing more unless they are filled before it
// runs.
Gallery::Gallery(const RemoteGallery& remoteGallery, std::vector<std::shared_ptr<PanoramicContent>> panoramics,
                 std::shared_ptr<Picture> thumbnail, std::shared_ptr<Varnok::Pano::MiniMap> miniMap)
    : Panoramics(std::move(panoramics)), MiniMap(std::move(miniMap)) {
  SetId(remoteGallery.Id);
  SetName(remoteGallery.Name);
  ParentId = remoteGallery.ParentId;
  Timestamp = remoteGallery.Timestamp;
  SetIsPredefined(false);
  SpaceType = remoteGallery.GallerySpaceType;
  FadeStyle = remoteGallery.GalleryFadeStyle;
  SetThumbnail(std::move(thumbnail));
  ThumbnailTimestamp = remoteGallery.ThumbnailContent.Timestamp;
  Owner = remoteGallery.Owner;
  CustomSettingsInfo = remoteGallery.CustomSettings;
  ForcedFollowMode = remoteGallery.ForcedFollowMode;
  // A record without a forced mode stays without one, because an empty optional never equals
  // CrossTour.
  if (ForcedFollowMode == FollowMode::CrossTour) ForcedFollowMode = FollowMode::TourOnly;
  hasDepthmap = Id() == "DepthMap";
}

// The reference points into Panoramics and dies when LoadPanoramics replaces the list; copy the
// pointer to keep the panoramic longer.
const std::shared_ptr<PanoramicContent>& Gallery::LandingPanoramic() const { return Panoramics.at(0); }

std::string Gallery::ContentFolder(const std::string& galleryId) {
  return engine::paths::JoinOrThrow(Directories::USER_GALLERIES(), galleryId) + "/";
}

// The merge appends without looking for duplicates, so a second call would list each entry of
// Panos and Videos twice.
void Gallery::Setup() {
  Panoramics.insert(Panoramics.end(), Panos.begin(), Panos.end());
  Panoramics.insert(Panoramics.end(), Videos.begin(), Videos.end());
  AssignViewObject();
  LoadThumbnail();
  SetupPanoramics();
  SetupMiniMap();
}

// Hidden is set first so that the panoramic's own Setup already sees it. Parent id, owner and
// source are assigned from the gallery, so a later change of these on the gallery reaches the
// panoramic only when this runs again.
void Gallery::SetupPanoramic(const std::shared_ptr<PanoramicContent>& panoramic) {
  panoramic->Attribute = ContentAttribute::Hidden;
  panoramic->Setup();
  if (panoramic->PanoType == PanoType::VidSphericalMono || panoramic->PanoType == PanoType::VidSphericalStereo)
    if (auto video = std::dynamic_pointer_cast<VideoPano>(panoramic)) SetUpDestination(video->Settings, Panoramics);
  // Needs the full gallery list, so Panoramics must be complete before the first panoramic is set
  // up.
  panoramic->Constellation->Setup(Panoramics);
  panoramic->ParentId = Id();
  panoramic->Owner = Owner;
  panoramic->Source = Source;
}

void Gallery::SetupPanoramics() {
  // Over a copy: a panoramic's set-up does not change the list, but it may run callbacks.
  auto panoramics = Panoramics;
  for (auto& panoramic : panoramics)
    if (panoramic) SetupPanoramic(panoramic);
}

void Gallery::SetUpPanoramic(const std::string& panoId) {
  for (auto& panoramic : Panoramics)
    if (panoramic && panoramic->Id() == panoId) {
      SetupPanoramic(panoramic);
      return;
    }
}

void Gallery::SetupMiniMap() {
  if (!MiniMap) return;
  for (auto& warp : MiniMap->Warps) {
    if (!warp) continue;
    for (auto& panoramic : Panoramics)
      if (panoramic && panoramic->Id() == warp->DestinationId) {
        warp->DestinationPanoramic = panoramic;
        break;
      }
  }
}

// Only builds the new pano; SetUpPanoramic with the same id must follow to link it to the gallery.
// If the constructor throws, the old panoramic keeps its place.
void Gallery::ReloadPanoramic(const RemotePanoramic& remotePanoramic, const std::string& contentDirectory) {
  for (auto& panoramic : Panoramics)
    if (panoramic && panoramic->Id() == remotePanoramic.Id) {
      panoramic = std::make_shared<Pano>(remotePanoramic, contentDirectory, true);
      return;
    }
}

// Stills come before videos, as in Setup, which decides the landing panoramic: two panos and one
// video take indexes 0, 1 and 2, while a gallery of videos alone lands on its first video. Null
// entries are skipped.
void Gallery::LoadPanoramics(const RemoteGallery& remoteGallery, const std::string& contentDirectory) {
  // Built aside first, so a record that is refused leaves the list as it was.
  std::vector<std::shared_ptr<PanoramicContent>> panoramics;
  for (auto& pano : Items(remoteGallery.Panos))
    if (pano) panoramics.push_back(std::make_shared<Pano>(*pano, contentDirectory, true));
  for (auto& video : Items(remoteGallery.Videos))
    if (video) panoramics.push_back(std::make_shared<VideoPano>(*video, contentDirectory, true));
  Panoramics = std::move(panoramics);
}

// The playlist is swapped in only once complete, so an id refused by JoinOrThrow leaves the old
// one playing order intact.
void Gallery::LoadBackgroundMusic(const RemoteGallery& remoteGallery, const std::string& contentDirectory) {
  std::vector<Bgm> playlist;
  for (auto& music : Items(remoteGallery.Bgm))
    if (music) playlist.emplace_back(*music, engine::paths::JoinOrThrow(contentDirectory, music->ContentId));
  BgmPlaylist = std::move(playlist);
}

// A null record removes the floor plan. A new plan's warps need SetupMiniMap before they lead to
// this gallery's panoramics.
void Gallery::LoadMinimap(const RemoteMiniMap* remoteMiniMap, const std::string& outputDirectory) {
  MiniMap = remoteMiniMap ? std::make_shared<Varnok::Pano::MiniMap>(*remoteMiniMap, outputDirectory) : nullptr;
}

// Every status but Downloaded locks the tile, None included. Removing this lock leaves the others
// alone, so a tile locked for its SpaceType stays inactive.
void Gallery::ApplyDownloadLock() {
  if (!ViewObject) return;
  if (DownloadStatus == Varnok::Pano::DownloadStatus::Downloaded)
    ViewObject->RemoveLock(ViewableLocks::ContentDownloadStatus);
  else
    ViewObject->Lock(ViewableLocks::ContentDownloadStatus);
}

// The lock is applied first because the trigger is chosen from the button's interactable state. A
// tile without a button gets "Disabled".
void Gallery::RefreshThumbnail() {
  ApplyDownloadLock();
  if (ViewObject && ViewObject->Animator)
    ViewObject->Animator->SetTrigger(ViewObject->Button && ViewObject->Button->interactable ? "Normal" : "Disabled");
}

void Gallery::Update(const RemoteGallery& remoteGallery) {
  // Compared before SetName overwrites the old name; the tile refresh below depends on it.
  const bool nameChanged = Name() != remoteGallery.Name;
  SetName(remoteGallery.Name);
  ParentId = remoteGallery.ParentId;
  SpaceType = remoteGallery.GallerySpaceType;
  FadeStyle = remoteGallery.GalleryFadeStyle;
  CustomSettingsInfo = remoteGallery.CustomSettings;
  Timestamp = remoteGallery.Timestamp;

  const std::string contentFolder = ContentFolder(Id());
  LoadPanoramics(remoteGallery, contentFolder);
  LoadBackgroundMusic(remoteGallery, contentFolder);
  LoadMinimap(remoteGallery.MiniMap.get(), contentFolder);
  SetupPanoramics();
  SetupMiniMap();

  const ContentInfo& entry = remoteGallery.ThumbnailContent;
  const auto path = engine::paths::Join(contentFolder, entry.Id);
  // The stored timestamp moves on only when the file is there. With "5" stored and "6" in the
  // record, a missing file leaves "5", so a later Update still sees a difference and swaps the
  // picture once the file exists.
  if (path && engine::files::FileExists(*path) &&
      (ThumbnailTimestamp != entry.Timestamp || !Thumbnail() || Thumbnail()->Id != entry.Id)) {
    ThumbnailTimestamp = entry.Timestamp;
    // The callback holds the gallery weakly and does nothing if the gallery is gone by then.
    // Otherwise it has the parent project refresh its own thumbnail.
    auto self = engine::WeakSelf(this);
    SwapThumbnail(std::make_shared<Picture>(*path, FileSource::Local, entry.Mime, 1, 1), [self] {
      auto gallery = engine::Live(self);
      if (!gallery || gallery->ParentId.empty() || !ContentManagerLink::GetProject) return;
      if (auto project = ContentManagerLink::GetProject(gallery->ParentId)) project->ForceRefreshThumbnail();
    });
  } else if (nameChanged && ViewObject) {
    // Reached only when no new thumbnail is being swapped in; the tile still has to show the new
    // name.
    ViewObject->Configure(*this);
  }

  ApplyDownloadLock();
  RefreshThumbnail();

  auto selected = ContentManagerLink::SelectedGallery ? ContentManagerLink::SelectedGallery() : nullptr;
  // Matched by id, so the selected gallery may be another object with the same id.
  // shared_from_this requires this gallery to be owned by a shared_ptr.
  if (selected && selected->Id() == Id()) {
    GalleryUpdatedWhenInView = true;
    if (ContentManagerLink::ReloadGalleryIcons)
      ContentManagerLink::ReloadGalleryIcons(std::static_pointer_cast<Gallery>(shared_from_this()));
  } else {
    GalleryUpdatedWhenInView = false;
  }
}

}  // namespace Varnok::Pano
