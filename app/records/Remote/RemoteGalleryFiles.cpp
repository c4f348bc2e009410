// The files of a gallery, a project and a document's link branding in the cache.
#include <filesystem>
#include <set>

#include "records/LoginPlugin/UserInfo.h"
#include "records/Remote/CachePaths.h"
#include "records/Remote/ContentLoaderUtils.h"
#include "records/Remote/RemoteData.h"
#include "records/Remote/RemoteGallery.h"
#include "records/Remote/RemoteProject.h"
#include "engine/Files.h"
#include "foundation/Directories.h"
#include <functional>
#include "engine/Paths.h"

using Varnok::ContentType;
using Varnok::ElementKey;
using Varnok::FileDownloadRequest;
using Varnok::GalleryUpdateInfo;
using Varnok::GalleryUpdateType;
using Varnok::PanoElementPath;
using Varnok::ProjectUpdateInfo;
namespace CachePaths = Varnok::CachePaths;

namespace {

using FileType = FileDownloadRequest::FileTypes;

std::shared_ptr<FileDownloadRequest> Request(const std::string& url, const std::string& path, FileType type) {
  return std::make_shared<FileDownloadRequest>(url, path, type);
}

// The current user's branding profile id; none without a current user.
std::optional<std::string> BrandingProfileId() {
  // Tells "no user" (none) apart from "a user whose profile has no Id in text form" (empty
  // string). The address builders below map both to an empty path segment through value_or.
  if (!Varnok::UserInfo::HasInstance()) return std::nullopt;
  const auto& profile = Varnok::UserInfo::Instance()->ProfileInfo;
  if (profile.is_object()) {
    auto it = profile.find("Id");
    if (it != profile.end() && it->is_string()) return it->get<std::string>();
  }
  return std::string();
}

// Pairs a branding member with its content type through a member pointer, so one loop serves all
// icons. Download lists, diffs, disk checks and lookups run over the table below, and an icon
// added there is picked up by all of them.
struct BrandingElement {
  std::optional<ContentInfo> RemoteCustomSettings::*member;
  ContentType kind;
};
// The five icons that gallery and project diffs cover, in order.
constexpr BrandingElement kBrandingIcons[] = {
    {&RemoteCustomSettings::Warp, ContentType::CustomWarp},
    {&RemoteCustomSettings::InfoSpot, ContentType::CustomInfospot},
    {&RemoteCustomSettings::ImageSpot, ContentType::CustomImagespot},
    {&RemoteCustomSettings::VideoSpot, ContentType::CustomVideospot},
    {&RemoteCustomSettings::FloorplanSpot, ContentType::CustomFloorplanspot},
};

// None means there is no settings record or no such icon. An icon that is present with an empty id
// still returns an empty string, so a caller that cares must test for that as well.
std::optional<std::string> BrandingIconId(const RemoteCustomSettings* settings, const BrandingElement& e) {
  if (!settings || !(settings->*e.member)) return std::nullopt;
  return (settings->*e.member)->Id;
}

// Copies the link branding into a record of its own, tagged with the gallery or project id.
// Without a settings record the result is none, but a record without any of the files still gives
// a filled-in result.
std::optional<RemoteSplashCustomContentInfo> SplashInfoOf(const RemoteCustomSettings* settings, const std::string& id) {
  if (!settings) return std::nullopt;
  RemoteSplashCustomContentInfo info;
  info.tourId = id;
  info.ContentUrl = settings->ContentUrl;
  info.Timestamp = settings->Timestamp;
  info.Logo = settings->Logo;
  info.Watermark = settings->Watermark;
  info.LandingPano = settings->LandingPano;
  info.SplashScreenPortrait = settings->SplashScreenPortrait;
  return info;
}

// The diff of branding icons shared by galleries and projects: a new icon is fetched when
// its file is missing, an icon that changed or went has its old file removed.
void DiffBranding(Varnok::ContentUpdateInfo& r, const RemoteCustomSettings* oldSettings,
                  const RemoteCustomSettings& newSettings, const std::string& folder, const std::string& address) {
  // Each icon is compared by content id alone. With old "a.png" and new "b.png", b.png is
  // requested if it is not on disk and a.png is queued for removal. With the same id on both sides
  // the only question is whether the file exists.
  for (const auto& e : kBrandingIcons) {
    auto n = BrandingIconId(&newSettings, e);
    auto o = BrandingIconId(oldSettings, e);
    if (n) {
      auto local = CachePaths::Local(folder, *n);
      if (!local) {
        CachePaths::LogRefused("branding icon");
      } else if (!CachePaths::FileExists(*local)) {
        // Icons have no element id of their own, so the content id fills both places.
        r.FilesMissing.Set("", e.kind, *n, *n, Request(address + *n, *local, FileType::Image));
      }
      if (o && *o != *n)
        if (auto old = CachePaths::Local(folder, *o)) r.AddToRemove("", e.kind, *o, *old);
    } else if (o) {
      if (auto old = CachePaths::Local(folder, *o)) r.AddToRemove("", e.kind, *o, *old);
    }
  }
}

}  // namespace

// ---- RemoteGallery ----

std::optional<std::string> RemoteGallery::GalleryFolder(const std::string& galleryParentDir) const {
  return CachePaths::Folder(galleryParentDir, Id);
}

// Also serves UpdateWith as the full list of files a record names. A kind of file left out here
// would lose its protection from removal there, so new file kinds must be added in both methods.
GalleryUpdateInfo RemoteGallery::GetDownloadList(const std::string& galleryParentDir) const {
  GalleryUpdateInfo info;
  // weak_from_this().lock() gives null when no shared_ptr owns this gallery, where
  // shared_from_this() would throw. The cast is needed because the method is const.
  info.NewGalleryData = std::const_pointer_cast<RemoteGallery>(weak_from_this().lock());
  auto G = GalleryFolder(galleryParentDir);
  if (!G) {
    CachePaths::LogRefused("gallery");
    return info;
  }
  const std::string B = BaseAddress();
  // The thumbnail has a request slot of its own and does not appear in FilesMissing, so code that
  // walks the files must look in both places.
  if (!ThumbnailContent.Id.empty()) {
    if (auto local = CachePaths::Local(*G, ThumbnailContent.Id))
      info.ThumbnailDownloadRequest = Request(B + ThumbnailContent.Id, *local, FileType::Image);
    else
      CachePaths::LogRefused("thumbnail");
  }
  // Files that belong to the gallery itself are entered with an empty first argument; files of a
  // pano come from the pano's own list further down.
  if (MiniMap) {
    if (auto local = CachePaths::Local(*G, MiniMap->Content.Id))
      info.FilesMissing.Set("", ContentType::Minimap, MiniMap->Id, MiniMap->Content.Id,
                            Request(B + MiniMap->Content.Id, *local, FileType::Image));
    else
      CachePaths::LogRefused("floor plan");
  }
  for (const auto& track : Items(Bgm)) {
    if (!track) continue;
    if (auto local = CachePaths::Local(*G, track->Content.Id))
      info.FilesMissing.Set("", ContentType::Bgm, track->Id, track->Content.Id,
                            Request(B + track->Content.Id, *local, FileType::Audio));
    else
      CachePaths::LogRefused("music track");
  }
  // Videos are the same record type as panos, so one loop covers both lists.
  for (const auto* list : {&Panos, &Videos})
    for (const auto& pano : Items(*list))
      if (pano) info.AddRangeToFilesMissing(pano->GetDownloadList(*G, B));
  if (CustomSettings && Varnok::UserInfo::HasInstance()) {
    // For ContentUrl "c/", profile "u1" and gallery "g7" the address is "c/u1/g7/". Icons thus
    // come from a different address than the gallery's other files, but are stored in the same
    // folder.
    const std::string address = CustomSettings->ContentUrl + BrandingProfileId().value_or("") + "/" + Id + "/";
    for (const auto& e : kBrandingIcons) {
      auto id = BrandingIconId(CustomSettings.get(), e);
      if (!id) continue;
      if (auto local = CachePaths::Local(*G, *id))
        info.FilesMissing.Set("", e.kind, *id, *id, Request(address + *id, *local, FileType::Unknown));
      else
        CachePaths::LogRefused("branding icon");
    }
  }
  return info;
}

// Compares part by part: thumbnail, floor plan, music, panos and videos, branding. A file that is
// absent goes to FilesMissing under its final name. A file whose content changed under the same id
// goes to FilesToUpdate under its pending name, so the cached copy stays usable until
// CheckGalleryLocalContentAvailability moves the new one into place. The last step takes back
// removals of files that are still named. Without a new record the result is empty.
GalleryUpdateInfo RemoteGallery::UpdateWith(const std::shared_ptr<RemoteGallery>& newGallery,
                                            const std::string& galleryParentDir) {
  GalleryUpdateInfo r;
  r.NewGalleryData = newGallery;
  if (!newGallery) return r;
  const RemoteGallery& N = *newGallery;
  RemoteGallery& O = *this;
  // Folder and address are taken from the new record, and the old record's files are looked up in
  // that same folder. Both records must therefore describe the same gallery.
  auto G = N.GalleryFolder(galleryParentDir);
  if (!G) {
    CachePaths::LogRefused("gallery");
    return r;
  }
  const std::string B = N.BaseAddress();

  // Thumbnail (a changed one is fetched to its final name).
  const std::string& o = O.ThumbnailContent.Id;
  const std::string& n = N.ThumbnailContent.Id;
  auto thumbLocal = CachePaths::Local(*G, n);
  // A new id requests the file only if it is not on disk already. The same id requests it again
  // when the timestamp differs or the file is gone.
  if (o != n) {
    if (!o.empty())
      if (auto old = CachePaths::Local(*G, o))
        r.AddToRemove("", ContentType::Thumbnail, O.MiniMap ? O.MiniMap->Id : std::string(), *old);
    if (!n.empty() && thumbLocal && !CachePaths::FileExists(*thumbLocal))
      r.ThumbnailDownloadRequest = Request(B + n, *thumbLocal, FileType::Image);
  } else if (!n.empty() && thumbLocal) {
    if (O.ThumbnailContent.Timestamp != N.ThumbnailContent.Timestamp || !CachePaths::FileExists(*thumbLocal))
      r.ThumbnailDownloadRequest = Request(B + n, *thumbLocal, FileType::Image);
  }

  // Floor plan.
  auto planMissing = [&](const RemoteMiniMap& plan) {
    // Queues the plan's image under its final name, and only when it is not on disk.
    if (auto local = CachePaths::Local(*G, plan.Content.Id)) {
      if (!CachePaths::FileExists(*local))
        r.FilesMissing.Set("", ContentType::Minimap, plan.Id, plan.Content.Id,
                           Request(B + plan.Content.Id, *local, FileType::Image));
    } else {
      CachePaths::LogRefused("floor plan");
    }
  };
  // Covers a plan that went and a plan whose image got another id; in both cases the old image is
  // queued for removal, and a new plan is then fetched like a first one.
  if (O.MiniMap && (!N.MiniMap || O.MiniMap->Content.Id != N.MiniMap->Content.Id)) {
    if (auto old = CachePaths::Local(*G, O.MiniMap->Content.Id))
      r.AddToRemove("", ContentType::Minimap, O.MiniMap->Id, *old);
    if (N.MiniMap) planMissing(*N.MiniMap);
  } else if (O.MiniMap && N.MiniMap) {
    // Same image id on both sides: a different timestamp means new content, which is fetched to
    // the pending name. With equal timestamps only a lost file is fetched again.
    if (O.MiniMap->Content.Timestamp != N.MiniMap->Content.Timestamp) {
      if (auto up = CachePaths::Pending(*G, O.MiniMap->Content.Id))
        r.FilesToUpdate.Set("", ContentType::Minimap, O.MiniMap->Id, O.MiniMap->Content.Id,
                            Request(B + O.MiniMap->Content.Id, *up, FileType::Image));
    } else {
      planMissing(*O.MiniMap);
    }
  } else if (!O.MiniMap && N.MiniMap) {
    planMissing(*N.MiniMap);
  }

  // Music.
  if (N.Bgm) {
    // Reached only when the new record carries a music list. An absent list skips the comparison,
    // so no old track is queued for removal.
    auto cmp = Varnok::ContentLoaderUtils::CompareContent(O.Bgm, N.Bgm);
    for (const auto& track : cmp.Removed)
      if (track)
        if (auto old = CachePaths::Local(*G, track->Content.Id)) r.AddToRemove("", ContentType::Bgm, track->Id, *old);
    for (const auto& track : cmp.Added) {
      if (!track) continue;
      if (auto local = CachePaths::Local(*G, track->Content.Id))
        r.FilesMissing.Set("", ContentType::Bgm, track->Id, track->Content.Id,
                           Request(B + track->Content.Id, *local, FileType::Audio));
      else
        CachePaths::LogRefused("music track");
    }
    for (const auto& [oldTrack, newTrack] : cmp.Matched) {
      if (!oldTrack || !newTrack) continue;
      // Both names are worked out first because either may be needed: the pending one for changed
      // content, the final one for a lost file.
      auto local = CachePaths::Local(*G, newTrack->Content.Id);
      auto up = CachePaths::Pending(*G, newTrack->Content.Id);
      if (!local || !up) {
        CachePaths::LogRefused("music track");
        continue;
      }
      // Timestamps are compared as text for equality only, not for which is newer, so a server
      // that goes back to an earlier version also triggers an update.
      if (oldTrack->Content.Timestamp != newTrack->Content.Timestamp)
        r.FilesToUpdate.Set("", ContentType::Bgm, newTrack->Id, newTrack->Content.Id,
                            Request(B + newTrack->Content.Id, *up, FileType::Audio));
      else if (!CachePaths::FileExists(*local))
        r.FilesMissing.Set("", ContentType::Bgm, newTrack->Id, newTrack->Content.Id,
                           Request(B + newTrack->Content.Id, *local, FileType::Audio));
    }
  }

  // Panos, then videos.
  for (auto list : {&RemoteGallery::Panos, &RemoteGallery::Videos}) {
    // As with music, an absent list in the new record leaves the old panos or videos alone.
    if (!(N.*list)) continue;
    auto cmp = Varnok::ContentLoaderUtils::CompareContent(O.*list, N.*list);
    for (const auto& pano : cmp.Added)
      if (pano) r.AddRangeToFilesMissing(pano->GetDownloadList(*G, B));
    for (const auto& pano : cmp.Removed)
      if (pano)
        for (auto& key : pano->GetFileRemovalList(*G)) r.FilesToRemove.push_back(key);
    // A pano on both sides works out its own diff, which is merged into the gallery's result. Its
    // removals also pass through the final filter below.
    for (const auto& [oldPano, newPano] : cmp.Matched) {
      if (!oldPano || !newPano) continue;
      auto diff = oldPano->UpdateWith(*newPano, *G, B);
      r.AddRangeToFilesMissing(diff.FilesMissing);
      r.AddRangeToFilesToUpdate(diff.FilesToUpdate);
      for (auto& key : diff.FilesToRemove) r.FilesToRemove.push_back(key);
    }
  }

  // Branding icons.
  if (N.CustomSettings) {
    if (!O.CustomSettings) O.CustomSettings = std::make_shared<RemoteCustomSettings>();
    if (Varnok::UserInfo::HasInstance()) {
      const std::string address = N.CustomSettings->ContentUrl + BrandingProfileId().value_or("") + "/" + N.Id + "/";
      DiffBranding(r, O.CustomSettings.get(), *N.CustomSettings, *G, address);
    }
  }

  // A file that an element of the new record still names stays: two elements may share
  // one content id, and one of them leaving must not take the other's file.
  std::set<std::string> referenced;
  // The full list is needed here, because r.FilesMissing leaves out files that are already on
  // disk, and those are the ones a removal would hit.
  const GalleryUpdateInfo all = N.GetDownloadList(galleryParentDir);
  for (const auto& [key, request] : all.FilesMissing) referenced.insert(request->OutputPath);
  if (all.ThumbnailDownloadRequest) referenced.insert(all.ThumbnailDownloadRequest->OutputPath);
  // The comparison is made on local paths, so a removal entry's contentID has to hold the same
  // path text as a request's OutputPath. Example: panos p1 and p2 both name "x.jpg" and p1 leaves.
  // Its removal queues x.jpg, p2 still lists the file, and the entry is dropped.
  std::erase_if(r.FilesToRemove, [&](const ElementKey& key) { return referenced.count(key->contentID) > 0; });
  return r;
}

// Works in one pass and stops at the first required file that is missing. Updates moved into place
// before that point stay in place, while the clean-up is reached only once every required file was
// found.
bool RemoteGallery::CheckGalleryLocalContentAvailability(const std::string& galleryParentDir,
                                                         bool usePendingUpdateFiles, bool cleanUpUnusedFiles) {
  auto G = GalleryFolder(galleryParentDir);
  if (!G) {
    CachePaths::LogRefused("gallery");
    return false;
  }
  std::vector<std::string> keep;
  // Promote the waiting update, then the file must exist unless it is optional.
  auto check = [&](const std::string& id, bool optional) {
    // An id that gives no local path counts like a missing file: acceptable for an optional one, a
    // failure for a required one.
    auto local = CachePaths::Local(*G, id);
    if (!local) return optional;
    if (usePendingUpdateFiles) {
      // The move comes before the existence test, so a file that so far exists only as a pending
      // download counts as present.
      auto up = CachePaths::Pending(*G, id);
      if (up && CachePaths::FileExists(*up)) ReplaceFile(*local, *up);
    }
    if (!CachePaths::FileExists(*local)) return optional;
    // Only files found on disk are noted; this list later decides what the clean-up spares.
    keep.push_back(*local);
    return true;
  };
  // A gallery without a thumbnail id passes this step.
  if (!ThumbnailContent.Id.empty() && !check(ThumbnailContent.Id, false)) return false;
  if (MiniMap && !check(MiniMap->Content.Id, false)) return false;
  // The result is ignored because music is optional, but the call is still needed: it promotes a
  // pending track and puts the file on the keep list.
  for (const auto& track : Items(Bgm))
    if (track) check(track->Content.Id, true);
  for (const auto* list : {&Panos, &Videos})
    for (const auto& pano : Items(*list)) {
      if (!pano) continue;
      std::vector<std::string> used;
      // The pano checks its own files and reports them in `used`. They must join the keep list, or
      // the clean-up would delete them.
      if (!pano->CheckPanoLocalContentAvailability(*G, usePendingUpdateFiles, used)) return false;
      keep.insert(keep.end(), used.begin(), used.end());
    }
  if (CustomSettings) {
    for (const auto& e : kBrandingIcons)
      if (auto id = BrandingIconId(CustomSettings.get(), e)) check(*id, true);
    // Link branding stored with the gallery.
    for (auto member : {&RemoteCustomSettings::LandingPano, &RemoteCustomSettings::Watermark,
                        &RemoteCustomSettings::Logo, &RemoteCustomSettings::SplashScreenPortrait})
      if (CustomSettings.get()->*member) check((CustomSettings.get()->*member)->Id, true);
  }
  if (cleanUpUnusedFiles) {
    // Info spots cache their linked image as spot id + "_" + image name.
    std::vector<std::string> infoSpotPrefixes;
    // A spot without an id is passed over: its prefix would be just "_", which would spare
    // unrelated files that begin with that character.
    for (const auto* list : {&Panos, &Videos})
      for (const auto& pano : Items(*list))
        if (pano)
          for (const auto& spot : Items(pano->InfoSpots))
            if (!spot.Id.empty()) infoSpotPrefixes.push_back(spot.Id + "_");
    if (MiniMap)
      for (const auto& spot : Items(MiniMap->InfoSpots))
        if (!spot.Id.empty()) infoSpotPrefixes.push_back(spot.Id + "_");
    const std::set<std::string> kept(keep.begin(), keep.end());
    // Files are matched by their full path text, so ListFiles has to spell a path the way
    // CachePaths::Local does; otherwise a file in use would not be recognised and would be
    // deleted.
    for (const auto& file : engine::files::ListFiles(*G)) {
      if (kept.count(file)) continue;
      const std::string name = engine::paths::FileName(file);
      bool infoImage = false;
      // rfind with position 0 is a "starts with" test. Spot "7" gives the prefix "7_", which keeps
      // "7_plan.png" but not "70_plan.png".
      for (const auto& prefix : infoSpotPrefixes) infoImage = infoImage || name.rfind(prefix, 0) == 0;
      if (!infoImage) engine::files::Delete(file);
    }
  }
  return true;
}

// Searches panos before videos and returns the first match, or null. The result is the gallery's
// own record, so changes made through it show up in the gallery.
std::shared_ptr<RemotePanoramic> RemoteGallery::GetRemotePano(const std::string& id) const {
  for (const auto* list : {&Panos, &Videos})
    for (const auto& pano : Items(*list))
      if (pano && pano->Id == id) return pano;
  return nullptr;
}

// Null means either that there is no such pano or that the pano has no depth map.
std::shared_ptr<DepthContentInfo> RemoteGallery::GetDepthmapContent(const std::string& panoID) const {
  auto pano = GetRemotePano(panoID);
  return pano ? pano->Depthmap : nullptr;
}

namespace {
// Returns the match as its RemoteObject base, which gives the lookups below one result type; a
// caller that needs the concrete record has to cast it back.
template <class E>
std::shared_ptr<RemoteObject> FindById(const RemoteList<std::shared_ptr<E>>& list, const std::string& id) {
  for (const auto& e : Items(list))
    if (e && e->Id == id) return e;
  return nullptr;
}
}  // namespace

// An entry is resolved by its type first, then by its ids. Spots need the pano id to find their
// pano and the element id to find the spot in it. Kinds that are not RemoteObject records, such as
// branding icons, end in null; GetCustomContentInfo handles those.
std::shared_ptr<RemoteObject> RemoteGallery::GetRemoteElement(const PanoElementPath& path) const {
  switch (path.contentType) {
    case ContentType::Pano:
    case ContentType::VideoPano:
      return GetRemotePano(path.Id);
    case ContentType::ImageSpot:
    case ContentType::VideoSpot:
    case ContentType::AnimationSpot:
    case ContentType::AnimationVideoSpot: {
      auto pano = GetRemotePano(path.panoID);
      if (!pano) return nullptr;
      if (path.contentType == ContentType::ImageSpot) return FindById(pano->MediaSpots, path.Id);
      if (path.contentType == ContentType::VideoSpot) return FindById(pano->VideoSpots, path.Id);
      if (path.contentType == ContentType::AnimationSpot) return FindById(pano->AnimationSpots, path.Id);
      return FindById(pano->AnimationVideoSpots, path.Id);
    }
    case ContentType::Minimap:
      // A gallery has a single floor plan, so the ids in the path are not looked at.
      return MiniMap;
    case ContentType::Bgm: {
      // An empty pano id selects the gallery's own music, any other the music of that pano.
      if (path.panoID.empty()) return FindById(Bgm, path.Id);
      auto pano = GetRemotePano(path.panoID);
      return pano ? FindById(pano->Bgm, path.Id) : nullptr;
    }
    default:
      return nullptr;
  }
}

// Answers for the five icon kinds only. None can mean no branding, another kind of entry, or an
// icon that is not set.
std::optional<ContentInfo> RemoteGallery::GetCustomContentInfo(const PanoElementPath& path) const {
  if (!CustomSettings) return std::nullopt;
  for (const auto& e : kBrandingIcons)
    if (e.kind == path.contentType) return (*CustomSettings).*e.member;
  return std::nullopt;
}

// The path says where the element belongs and the cast checks that it is of the matching kind. A
// null or mismatched element changes nothing, except on removal, where the id in the path is
// enough.
bool RemoteGallery::UpdateSingleElement(const PanoElementPath& path, std::shared_ptr<RemoteObject> element,
                                        GalleryUpdateType updateType) {
  const bool removing = updateType == GalleryUpdateType::Remove;
  switch (path.contentType) {
    case ContentType::ImageSpot:
    case ContentType::VideoSpot:
    case ContentType::AnimationSpot:
    case ContentType::AnimationVideoSpot: {
      if (path.panoID.empty()) break;
      auto pano = GetRemotePano(path.panoID);
      if (!pano) break;
      if (path.contentType == ContentType::ImageSpot) {
        auto spot = std::dynamic_pointer_cast<RemoteMediaSpot>(element);
        if (!spot && !removing) break;
        // The pano's update method takes a spot record, so a removal that arrives without one gets
        // a blank spot carrying just the id. The other three spot kinds do the same.
        if (!spot && removing) spot = std::make_shared<RemoteMediaSpot>(), spot->Id = path.Id;
        pano->UpdateImageSpot(spot, updateType);
      } else if (path.contentType == ContentType::VideoSpot) {
        auto spot = std::dynamic_pointer_cast<VideoSpotDTO>(element);
        if (!spot && !removing) break;
        if (!spot && removing) spot = std::make_shared<VideoSpotDTO>(), spot->Id = path.Id;
        pano->UpdateVideoSpot(spot, updateType);
      } else if (path.contentType == ContentType::AnimationSpot) {
        auto spot = std::dynamic_pointer_cast<AnimationSpotDTO>(element);
        if (!spot && !removing) break;
        if (!spot && removing) spot = std::make_shared<AnimationSpotDTO>(), spot->Id = path.Id;
        pano->UpdateAnimationSpot(spot, updateType);
      } else {
        auto spot = std::dynamic_pointer_cast<AnimationVideoSpotDTO>(element);
        if (!spot && !removing) break;
        if (!spot && removing) spot = std::make_shared<AnimationVideoSpotDTO>(), spot->Id = path.Id;
        pano->UpdateAnimationVideoSpot(spot, updateType);
      }
      break;
    }
    case ContentType::Minimap:
      // Removal clears the plan whatever id the path carries.
      if (removing)
        MiniMap = nullptr;
      else if (auto plan = std::dynamic_pointer_cast<RemoteMiniMap>(element);
               plan && (updateType == GalleryUpdateType::Add || updateType == GalleryUpdateType::Update))
        MiniMap = plan;
      break;
    case ContentType::Bgm: {
      auto track = std::dynamic_pointer_cast<RemoteBgm>(element);
      if (!track && !removing) break;
      // Points at the gallery's list or at a pano's, so the add, update and remove steps below are
      // written once for both.
      RemoteList<std::shared_ptr<RemoteBgm>>* list = &Bgm;
      if (!path.panoID.empty()) {
        auto pano = GetRemotePano(path.panoID);
        if (!pano) break;
        list = &pano->Bgm;
      }
      // Only a removal can get here without a track, and then the path supplies the id.
      const std::string id = track ? track->Id : path.Id;
      // Appends without looking for an existing track of the same id, and creates the list first
      // if there is none.
      if (updateType == GalleryUpdateType::Add) {
        if (!*list) list->emplace();
        (*list)->push_back(track);
      } else if (*list) {
        for (auto it = (*list)->begin(); it != (*list)->end(); ++it) {
          if (!*it || (*it)->Id != id) continue;
          if (updateType == GalleryUpdateType::Update)
            *it = track;
          else if (removing)
            (*list)->erase(it);
          // Leaving the loop here is necessary, because erase invalidates the iterator. It also
          // means that only the first track with this id is changed.
          break;
        }
      }
      break;
    }
    case ContentType::Pano:
    case ContentType::VideoPano: {
      auto pano = std::dynamic_pointer_cast<RemotePanoramic>(element);
      if (updateType == GalleryUpdateType::Update && pano) {
        // With false, the existing pano record is updated in place instead of being swapped for
        // the new one.
        UpdateSinglePano(pano, false);
      } else if (updateType == GalleryUpdateType::Add && pano) {
        if (!Panos) Panos.emplace();
        Panos->push_back(pano);
      } else if (removing && Panos) {
        const std::string id = pano ? pano->Id : path.Id;
        for (auto it = Panos->begin(); it != Panos->end(); ++it)
          if (*it && (*it)->Id == id) {
            Panos->erase(it);
            break;
          }
      }
      break;
    }
    default:
      break;
  }
  return false;
}

// The updated record's own type decides which list is searched. A full update puts the new record
// into the list, so anyone holding the old pointer keeps the old data. Otherwise the old record
// takes over the content and all holders see it. False means nothing matched.
bool RemoteGallery::UpdateSinglePano(const std::shared_ptr<RemotePanoramic>& updated, bool fullUpdate) {
  if (!updated) return false;
  auto& list = updated->IsVideoPano() ? Videos : Panos;
  if (!list) return false;
  for (auto& pano : *list) {
    if (!pano || pano->Id != updated->Id) continue;
    if (fullUpdate)
      pano = updated;
    else
      pano->UpdatePanoContent(*updated);
    return true;
  }
  return false;
}

// The update type is not used: passing none as info clears the icon, which is how a removal is
// expressed. The branding record is created before the kind is checked, so an entry of another
// kind can leave an empty one behind.
void RemoteGallery::UpdateSingleCustomElement(const PanoElementPath& path, const std::optional<ContentInfo>& info,
                                              GalleryUpdateType) {
  if (!CustomSettings) CustomSettings = std::make_shared<RemoteCustomSettings>();
  for (const auto& e : kBrandingIcons)
    if (e.kind == path.contentType) (*CustomSettings).*e.member = info;
}

// Null info is accepted for a removal only, and a pano id is needed in every case.
void RemoteGallery::UpdateDepthmap(const PanoElementPath& path, std::shared_ptr<DepthContentInfo> info,
                                   GalleryUpdateType updateType) {
  if ((!info && updateType != GalleryUpdateType::Remove) || path.panoID.empty()) return;
  if (auto pano = GetRemotePano(path.panoID)) pano->UpdateDepthMap(std::move(info), updateType);
}

// Entries are matched by pano id alone and galleryId is not compared, so the caller has to pass
// the entries meant for this gallery. Videos are not searched.
void RemoteGallery::ApplyDepthmapSettingsOverride(const std::vector<DepthmapSettingsOverrideInfo>& overrideInfo) {
  for (const auto& entry : overrideInfo)
    for (const auto& pano : Items(Panos))
      if (pano && pano->Id == entry.panoId) {
        pano->ApplyDepthmapSettingsOverride(entry.settings);
        break;
      }
}

bool RemoteGallery::ReplaceFile(const std::string& oldFile, const std::string& newFile) {
  return RemotePanoramic::ReplaceFile(oldFile, newFile);
}

std::optional<RemoteSplashCustomContentInfo> RemoteGallery::GetSplashInfo() const {
  return SplashInfoOf(CustomSettings.get(), Id);
}

// ---- RemoteProject ----

std::vector<std::shared_ptr<RemoteGallery>> RemoteProject::GetAllGalleriesInHierarchy() const {
  // Own galleries come first, then those of each subproject, depth first. A project with gallery A
  // and a subproject holding B gives A, B. Null entries are dropped, repeated ones are not.
  std::vector<std::shared_ptr<RemoteGallery>> out;
  for (const auto& g : Items(_galleries))
    if (g) out.push_back(g);
  for (const auto& sub : Items(_projects))
    if (sub) {
      auto more = sub->GetAllGalleriesInHierarchy();
      out.insert(out.end(), more.begin(), more.end());
    }
  return out;
}

std::vector<std::shared_ptr<RemoteProject>> RemoteProject::GetAllProjectsWithContentInHierarchy() {
  // Pre-order in document order: a project counts when a gallery sits somewhere below it.
  std::vector<std::shared_ptr<RemoteProject>> out;
  // std::function is used because the lambda has to call itself. It returns whether the project or
  // anything below it holds galleries.
  std::function<bool(const std::shared_ptr<RemoteProject>&)> visit = [&](const std::shared_ptr<RemoteProject>& p) {
    // The project is entered before its children so that parents precede them, and its position is
    // kept in case it has to go again. Example: root holds E (empty) and P (one gallery). The list
    // grows to root, E; E is taken out; P is added; the result is root, P.
    const size_t at = out.size();
    out.push_back(p);
    bool content = !Items(p->_galleries).empty();
    for (const auto& sub : Items(p->_projects))
      if (sub && visit(sub)) content = true;
    // When there is no content, every subproject has already taken itself out, so the entry at
    // this position is the last one and no other project is lost.
    if (!content) out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
    return content;
  };
  // A project that no shared_ptr owns cannot list itself, and the result is then empty.
  if (auto self = weak_from_this().lock()) visit(self);
  return out;
}

// Reaches only the galleries directly in this project; each subproject needs its own call.
void RemoteProject::FillGalleriesParentID() {
  for (const auto& g : Items(_galleries))
    if (g) g->ParentId = Id;
}

// A project's only downloads are its branding icons, so without branding or a current user there
// is nothing to list.
ProjectUpdateInfo RemoteProject::GetDownloadList(const std::string& projectParentDir) const {
  ProjectUpdateInfo info;
  if (!Varnok::UserInfo::HasInstance() || !CustomSettings) return info;
  auto P = CachePaths::Folder(projectParentDir, Id);
  if (!P) {
    CachePaths::LogRefused("project");
    return info;
  }
  const std::string A = CustomSettings->ContentUrl + BrandingProfileId().value_or("") + "/" + Id + "/";
  for (const auto& e : kBrandingIcons) {
    auto c = BrandingIconId(CustomSettings.get(), e);
    // An icon with an empty id names no file and is passed over without a log entry.
    if (!c || c->empty()) continue;
    if (auto local = CachePaths::Local(*P, *c))
      info.FilesMissing.Set("", e.kind, *c, *c, Request(A + *c, *local, FileType::Unknown));
    else
      CachePaths::LogRefused("branding icon");
  }
  return info;
}

ProjectUpdateInfo RemoteProject::UpdateWith(const std::shared_ptr<RemoteCustomSettings>& newCustomSettings,
                                            const std::string& projectParentDir) const {
  ProjectUpdateInfo info;
  // Without a current user the result is empty, and the new settings are not recorded in it
  // either.
  if (!Varnok::UserInfo::HasInstance()) return info;
  info.NewProjectCustomSettings = newCustomSettings;
  auto P = CachePaths::Folder(projectParentDir, Id);
  if (!P) {
    CachePaths::LogRefused("project");
    return info;
  }
  // Missing new settings are compared as an empty record, so each old icon that has a local path
  // is queued for removal. The reference below may bind to this object, which must therefore
  // outlive the diff.
  const RemoteCustomSettings empty;
  const RemoteCustomSettings& n = newCustomSettings ? *newCustomSettings : empty;
  const std::string A = n.ContentUrl + BrandingProfileId().value_or("") + "/" + Id + "/";
  DiffBranding(info, CustomSettings.get(), n, *P, A);
  return info;
}

// Stricter than the gallery check: here every icon the branding names has to be on disk. A project
// without branding passes.
bool RemoteProject::CheckFilesAvailability() const {
  if (!CustomSettings) return true;
  auto P = CachePaths::Folder(Varnok::Directories::USER_GALLERIES(), Id);
  if (!P) return false;
  for (const auto& e : kBrandingIcons)
    if (auto c = BrandingIconId(CustomSettings.get(), e)) {
      auto local = CachePaths::Local(*P, *c);
      if (!local || !CachePaths::FileExists(*local)) return false;
    }
  return true;
}

// Deletes the files only and leaves the settings record as it is. This form of
// std::filesystem::remove throws when a deletion fails, and the remaining icons are then not
// reached.
void RemoteProject::RemoveCustomContentFiles() const {
  if (!CustomSettings) return;
  auto P = CachePaths::Folder(Varnok::Directories::USER_GALLERIES(), Id);
  if (!P) return;
  for (const auto& e : kBrandingIcons)
    if (auto c = BrandingIconId(CustomSettings.get(), e))
      if (auto local = CachePaths::Local(*P, *c))
        if (engine::files::FileExists(*local)) std::filesystem::remove(*local);
}

std::optional<RemoteSplashCustomContentInfo> RemoteProject::GetSplashInfo() const {
  return SplashInfoOf(CustomSettings.get(), Id);
}

// ---- RemoteData ----

std::optional<RemoteSplashCustomContentInfo> RemoteData::GetDlinkCustomSettings() const {
  // The presence of a project decides, not its branding: if the first project has none, the
  // galleries are not tried. A null first entry also gives none.
  if (!Items(Projects).empty()) {
    const auto& first = Items(Projects).front();
    return first ? first->GetSplashInfo() : std::nullopt;
  }
  if (!Items(Galleries).empty()) {
    const auto& first = Items(Galleries).front();
    return first ? first->GetSplashInfo() : std::nullopt;
  }
  return std::nullopt;
}

// ---- ContentLoaderUtils ----

namespace Varnok {

// Joins the gallery lists of the given projects in their order. A project passed together with its
// own parent adds its galleries twice.
std::vector<std::shared_ptr<RemoteGallery>> ContentLoaderUtils::GetAllGalleriesFromProjects(
    const std::vector<std::shared_ptr<RemoteProject>>& projects) {
  std::vector<std::shared_ptr<RemoteGallery>> out;
  for (const auto& p : projects)
    if (p) {
      auto more = p->GetAllGalleriesInHierarchy();
      out.insert(out.end(), more.begin(), more.end());
    }
  return out;
}

void ContentLoaderUtils::ThrowIfMissingOrOutdated(const std::string& filepath, const std::string& cacheKey,
                                                  const std::string& contentId, const std::string& timestamp,
                                                  const std::string& label) {
  // The file is tested first, so a missing file is reported as missing even when its cache entry
  // is outdated too.
  if (!engine::files::FileExists(filepath)) throw ContentFileMissingException(contentId, label);
  auto it = CachedResources.find(cacheKey);
  // A cache key without an entry counts as outdated, the same as a timestamp that differs.
  if (it == CachedResources.end() || it->second != timestamp) throw ContentOutdatedException(contentId, label);
}

// Join gives no path for an id it does not accept, and then nothing is deleted. The test matters
// because the deletion takes the whole folder tree.
void ContentLoaderUtils::RemoveFolder(const std::string& baseDir, const std::string& id) {
  if (auto folder = engine::paths::Join(baseDir, id)) engine::files::DeleteRecursive(*folder);
}

}  // namespace Varnok
