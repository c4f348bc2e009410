/*
 * Turns a gallery record and its folder on disk into a Gallery the viewer can show. The record's
 * download list is checked against the disk first; if no required file is missing, the panos,
 * videos, playlist and floor plan are built from the record. Otherwise, or when a path is refused
 * on the way, an empty gallery with the same thumbnail takes its place, so the caller gets a
 * gallery and not null.
 */
#include "viewer/sync/CachedContentLoader.h"

#include "records/Remote/CachePaths.h"
#include "records/Remote/RemoteGallery.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Picture.h"

namespace Varnok {

namespace {

// Music and the content types from CustomWarp to CustomLandingPano do not hold a gallery back. The
// range test relies on the order of the enum: a type placed between those two becomes optional as
// well.
bool IsOptional(ContentType kind) {
  return kind == ContentType::Bgm || (kind >= ContentType::CustomWarp && kind <= ContentType::CustomLandingPano);
}

}  // namespace

std::shared_ptr<Pano::Gallery> CachedContentLoader::LoadGallery(const RemoteGallery& remoteGallery,
                                                               const std::string& galleryParentDir) {
  using namespace Varnok::Pano;
  const GalleryUpdateInfo L = remoteGallery.GetDownloadList(galleryParentDir);
  const std::string C = remoteGallery.GalleryFolder(galleryParentDir).value_or("");

  std::shared_ptr<Picture> thumbnail;
  if (L.ThumbnailDownloadRequest && engine::files::FileExists(L.ThumbnailDownloadRequest->OutputPath))
    thumbnail = std::make_shared<Picture>(L.ThumbnailDownloadRequest->OutputPath, FileSource::Local,
                                          remoteGallery.ThumbnailContent.Mime, 1, 1);
  else
    thumbnail = std::make_shared<Picture>("defaultProjectThumbnail", FileSource::Resources, "image/png", 1, 1);

  // A record without a gallery folder starts at 1, so nothing is built from an empty path. After
  // that an entry counts only if it is required and nothing exists at its output path: an absent
  // pano and an absent track give 1, the absent track alone gives 0.
  int missing = C.empty() ? 1 : 0;
  for (const auto* list : {&L.FilesMissing, &L.FilesToUpdate})
    for (const auto& [key, request] : *list)
      if (!IsOptional(key->contentType) && !engine::files::FileExists(request->OutputPath)) ++missing;

  std::shared_ptr<Gallery> gallery;
  if (missing == 0) {
    try {
      std::vector<std::shared_ptr<PanoramicContent>> panoramics;
      for (const auto& pano : Items(remoteGallery.Panos))
        if (pano) panoramics.push_back(std::make_shared<Varnok::Pano::Pano>(*pano, C, true));
      for (const auto& video : Items(remoteGallery.Videos))
        if (video) panoramics.push_back(std::make_shared<VideoPano>(*video, C, false));
      for (auto& p : panoramics) {
        p->DownloadStatus = DownloadStatus::Downloaded;
        p->Attribute = ContentAttribute::Hidden;
        p->Source = ViewableSource::RemoteWebPortal;
      }
      std::vector<Bgm> playlist;
      for (const auto& track : Items(remoteGallery.Bgm)) {
        if (!track) continue;
        // A track with no usable path or no file is left out of the playlist, since the count
        // above let it pass.
        auto path = CachePaths::Local(C, track->ContentId);
        if (path && engine::files::FileExists(*path)) playlist.emplace_back(*track, *path);
      }
      std::shared_ptr<Varnok::Pano::MiniMap> miniMap;
      if (remoteGallery.MiniMap) miniMap = std::make_shared<Varnok::Pano::MiniMap>(*remoteGallery.MiniMap, C);
      gallery = std::make_shared<Gallery>(remoteGallery, std::move(panoramics), thumbnail, miniMap);
      gallery->BgmPlaylist = std::move(playlist);
      gallery->DownloadStatus = DownloadStatus::Downloaded;
    } catch (const engine::paths::UnsafePathError&) {
      CachePaths::LogRefused("gallery file");
      // Sends a gallery with a refused path through the empty branch below; other exceptions go on
      // to the caller.
      gallery = nullptr;
    }
  }
  if (!gallery) {
    gallery = std::make_shared<Gallery>(remoteGallery, std::vector<std::shared_ptr<PanoramicContent>>{}, thumbnail,
                                        nullptr);
    // Begun (its thumbnail is there, or it has none to fetch) but not complete.
    const bool thumbnailMissing =
        L.ThumbnailDownloadRequest && !engine::files::FileExists(L.ThumbnailDownloadRequest->OutputPath);
    gallery->DownloadStatus = thumbnailMissing ? DownloadStatus::None : DownloadStatus::Incomplete;
  }
  gallery->Source = ViewableSource::RemoteWebPortal;
  gallery->Setup();
  return gallery;
}

}  // namespace Varnok
