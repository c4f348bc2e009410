// The files of one pano in the cache: download and removal lists, the diff against a
// fresh record, the on-disk check and the single-element patches.
#include <set>
#include <filesystem>
#include <functional>
#include <system_error>

#include "records/Remote/CachePaths.h"
#include "records/Remote/ContentLoaderUtils.h"
#include "records/Remote/RemotePanoramic.h"

using Varnok::ContentType;
using Varnok::ContentUpdateInfo;
using Varnok::ElementKey;
using Varnok::ElementRequests;
using Varnok::FileDownloadRequest;
using Varnok::GalleryUpdateType;
namespace CachePaths = Varnok::CachePaths;

namespace {

// The path decides how a download lands: the final name for a missing file, the pending name for
// an update of a file already there.
std::shared_ptr<FileDownloadRequest> Request(const std::string& url, const std::string& path) {
  return std::make_shared<FileDownloadRequest>(url, path);
}

// One kind of element file of a pano's lists: its content record and local suffix.
template <class E>
struct ElementFiles {
  // Files requests and removals under their kind, and picks the log label through KindLabel.
  ContentType kind;
  // Returns a reference into the element, so the element must outlive its use. The getters
  // dereference the pointer, so callers skip null elements first.
  std::function<const ContentInfo&(const E&)> content;
  // Goes into the local file name only; download addresses use the bare content id.
  std::function<std::string(const E&)> suffix;
};

const ElementFiles<std::shared_ptr<RemoteBgm>>& MusicFiles() {
  static const ElementFiles<std::shared_ptr<RemoteBgm>> f{
      ContentType::Bgm, [](const std::shared_ptr<RemoteBgm>& e) -> const ContentInfo& { return e->Content; },
      [](const std::shared_ptr<RemoteBgm>&) { return std::string(); }};
  return f;
}
const ElementFiles<std::shared_ptr<RemoteMediaSpot>>& ImageSpotFiles() {
  static const ElementFiles<std::shared_ptr<RemoteMediaSpot>> f{
      ContentType::ImageSpot,
      [](const std::shared_ptr<RemoteMediaSpot>& e) -> const ContentInfo& { return e->Content; },
      [](const std::shared_ptr<RemoteMediaSpot>&) { return std::string(); }};
  return f;
}
// Video spots get ".mp4" whatever their MIME type says.
const ElementFiles<std::shared_ptr<VideoSpotDTO>>& VideoSpotFiles() {
  static const ElementFiles<std::shared_ptr<VideoSpotDTO>> f{
      ContentType::VideoSpot, [](const std::shared_ptr<VideoSpotDTO>& e) -> const ContentInfo& { return e->Video; },
      [](const std::shared_ptr<VideoSpotDTO>&) { return std::string(".mp4"); }};
  return f;
}
const ElementFiles<std::shared_ptr<AnimationVideoSpotDTO>>& AnimationVideoSpotFiles() {
  static const ElementFiles<std::shared_ptr<AnimationVideoSpotDTO>> f{
      ContentType::AnimationVideoSpot,
      [](const std::shared_ptr<AnimationVideoSpotDTO>& e) -> const ContentInfo& { return e->Video; },
      [](const std::shared_ptr<AnimationVideoSpotDTO>& e) {
        // The match is exact, so "Video/MP4" gets no suffix. CheckPanoLocalContentAvailability
        // repeats this rule; if the two differ, downloaded files are looked up under the wrong
        // name.
        return std::string(e->Video.Mime == "video/mp4" ? ".mp4" : "");
      }};
  return f;
}

const char* KindLabel(ContentType kind) {
  switch (kind) {
    case ContentType::Pano: return "pano file";
    case ContentType::VideoPano: return "video pano file";
    case ContentType::DepthMap: return "depth map";
    case ContentType::Bgm: return "music track";
    case ContentType::ImageSpot: return "image spot";
    case ContentType::VideoSpot: return "video spot";
    case ContentType::AnimationSpot: return "animation texture";
    case ContentType::AnimationVideoSpot: return "animation video";
    default: return "file";
  }
}

// Queues the list's elements at their final paths without looking at the disk. One refused path
// costs only that element. For a video spot with content id "v1", the address is U + "v1", while
// ".mp4" goes into the local path alone.
template <class E>
void AddDownloads(ElementRequests& out, const std::string& panoId, const ElementFiles<E>& f, const RemoteList<E>& list,
                  const std::string& D, const std::string& U) {
  for (const auto& e : Items(list)) {
    if (!e) continue;
    const ContentInfo& c = f.content(e);
    auto local = CachePaths::Local(D, c.Id, f.suffix(e));
    if (!local) {
      CachePaths::LogRefused(KindLabel(f.kind));
      continue;
    }
    out.Set(panoId, f.kind, e->Id, c.Id, Request(U + c.Id, *local));
  }
}

// Builds each path from the same id and suffix as AddDownloads, so that the key names the file
// that was stored. A refused path is left out.
template <class E>
void AddRemovals(std::vector<ElementKey>& out, const std::string& panoId, const ElementFiles<E>& f,
                 const RemoteList<E>& list, const std::string& D) {
  for (const auto& e : Items(list)) {
    if (!e) continue;
    auto local = CachePaths::Local(D, f.content(e).Id, f.suffix(e));
    if (!local) continue;
    out.push_back(std::make_shared<Varnok::PanoElementPath>(panoId, f.kind, e->Id, *local));
  }
}

// Compares one kind of element between the cached and the fresh record. Removed elements give
// their old files to the removal list, added ones are queued as missing, and matched ones are
// checked by timestamp and then by presence on disk.
template <class E>
void DiffList(ContentUpdateInfo& r, const std::string& panoId, const ElementFiles<E>& f, const RemoteList<E>& oldList,
              const RemoteList<E>& newList, const std::string& D, const std::string& U) {
  // No list in the fresh record means no statement about these elements, so nothing is removed. An
  // empty list that is present does go on to the comparison.
  if (!newList) return;
  auto cmp = Varnok::ContentLoaderUtils::CompareContent(oldList, newList);
  for (const auto& e : cmp.Removed) {
    if (!e) continue;
    // Uses the cached element's content, since that is what names the file on disk.
    if (auto local = CachePaths::Local(D, f.content(e).Id, f.suffix(e)))
      r.AddToRemove(panoId, f.kind, e->Id, *local);
  }
  for (const auto& e : cmp.Added) {
    if (!e) continue;
    const ContentInfo& c = f.content(e);
    auto local = CachePaths::Local(D, c.Id, f.suffix(e));
    if (!local) {
      CachePaths::LogRefused(KindLabel(f.kind));
      continue;
    }
    r.FilesMissing.Set(panoId, f.kind, e->Id, c.Id, Request(U + c.Id, *local));
  }
  // o is the cached element and n the fresh one; the request is built from n, and o only supplies
  // the timestamp to compare.
  for (const auto& [o, n] : cmp.Matched) {
    if (!o || !n) continue;
    const ContentInfo& c = f.content(n);
    auto local = CachePaths::Local(D, c.Id, f.suffix(n));
    auto pending = CachePaths::Pending(D, c.Id, f.suffix(n));
    if (!local || !pending) {
      CachePaths::LogRefused(KindLabel(f.kind));
      continue;
    }
    // Timestamps are tested for equality, not order. Cached "10" against fresh "11" queues an
    // update at the pending path, so the present file stays usable meanwhile. With "11" on both
    // sides, a file is queued at its final path only if it is not on disk.
    if (f.content(o).Timestamp != c.Timestamp)
      r.FilesToUpdate.Set(panoId, f.kind, n->Id, c.Id, Request(U + c.Id, *pending));
    else if (!CachePaths::FileExists(*local))
      r.FilesMissing.Set(panoId, f.kind, n->Id, c.Id, Request(U + c.Id, *local));
  }
}

// Both eye textures of every frame, left first, frame by frame.
template <class Fn>
void ForEachTexture(const AnimationSpotDTO& spot, Fn&& fn) {
  // Ids are passed on as they come, repeats included; a caller that needs each file once must
  // filter them itself.
  for (const auto& frame : Items(spot.Frames)) {
    fn(frame.LeftEyeTexture.Id);
    fn(frame.RightEyeTexture.Id);
  }
}

// With onlyMissing set, textures already on disk are left out. No timestamp is compared for
// textures, so presence alone decides.
void AddAnimationDownloads(ElementRequests& out, const std::string& panoId, const AnimationSpotDTO& spot,
                           const std::string& D, const std::string& U, bool onlyMissing) {
  // A picture both eyes (or several frames) show is one file: fetched once.
  std::set<std::string> seen;
  ForEachTexture(spot, [&](const std::string& textureId) {
    // Frames (a, b) and (a, c) queue a, b and c; the second a is dropped here. The set lasts for
    // one spot, because the paths of another spot contain a different spot id.
    if (!seen.insert(textureId).second) return;
    auto local = CachePaths::Nested(D, spot.Id, textureId);
    if (!local) {
      CachePaths::LogRefused("animation texture");
      return;
    }
    if (onlyMissing && CachePaths::FileExists(*local)) return;
    // Textures live below their spot: spot "s1" with texture "t1" is fetched from U + "s1/t1".
    out.Set(panoId, ContentType::AnimationSpot, spot.Id, textureId, Request(U + spot.Id + "/" + textureId, *local));
  });
}

// Applies one patch to a list and returns whether the list changed. Elements are matched by Id,
// and only Add can create the list.
template <class E>
bool FindAndApply(RemoteList<E>& list, const E& element, GalleryUpdateType type) {
  switch (type) {
    case GalleryUpdateType::Add:
      // An absent list has no vector to append to, so it is created first.
      if (!list) list.emplace();
      list->push_back(element);
      return true;
    case GalleryUpdateType::Update:
    case GalleryUpdateType::Remove: {
      // Without an element there is no Id to search for.
      if (!list || !element) return false;
      for (auto it = list->begin(); it != list->end(); ++it) {
        // Null entries are passed over before their Id is read.
        if (!*it || (*it)->Id != element->Id) continue;
        if (type == GalleryUpdateType::Update)
          *it = element;
        else
          list->erase(it);
        // Leaving at once limits the patch to the first match and keeps the loop from advancing an
        // iterator that erase has invalidated.
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

// The comparison is case-sensitive. The result selects both the content kind and the ".mp4"
// suffix, so it affects where the pano file is looked for.
bool RemotePanoramic::IsVideoPano() const { return Content.Mime == "video/mp4"; }

::PanoType RemotePanoramic::PanoType() const {
  auto parsed = engine::json::ParseEnum<::PanoType>(Type, true);
  // Returns before the depth map is considered, so an unreadable type gives SphericalMonoStandard
  // even when a depth map is present.
  if (!parsed || *parsed == ::PanoType::Unknown) return ::PanoType::SphericalMonoStandard;
  // Only the two standard spherical types are promoted. A text that already names a depth-map type
  // is returned even without a depth map, which is why UpdateWith tests the pointer as well.
  if (Depthmap) {
    if (*parsed == ::PanoType::SphericalStereoStandard) return ::PanoType::SphericalStereoDepthmap;
    if (*parsed == ::PanoType::SphericalMonoStandard) return ::PanoType::SphericalMonoDepthmap;
  }
  return *parsed;
}

// C is the cached record, N the fresh one, D the local folder and U the address prefix. Results
// are filed under C.Id. Main file and depth map follow the same ladder: a new content id replaces
// the file, a new timestamp updates it, an absent file is fetched, and otherwise nothing is
// queued.
ContentUpdateInfo RemotePanoramic::UpdateWith(const RemotePanoramic& N, const std::string& D,
                                              const std::string& U) const {
  const RemotePanoramic& C = *this;
  ContentUpdateInfo r;
  // 1. The pano file.
  const ContentType kind = C.IsVideoPano() ? ContentType::VideoPano : ContentType::Pano;
  const std::string ext = kind == ContentType::VideoPano ? ".mp4" : "";
  auto L = CachePaths::Local(D, N.Content.Id, ext);
  auto pending = CachePaths::Pending(D, N.Content.Id, ext);
  // A refused path drops only the pano file from the diff; the steps below still run.
  if (!L || !pending) {
    CachePaths::LogRefused(KindLabel(kind));
  } else if (C.Content.Id != N.Content.Id) {
    // Going from content "p1" to "p2" lists the file of "p1" for removal and queues "p2", unless
    // "p2" is already on disk.
    if (auto old = CachePaths::Local(D, C.Content.Id, ext)) r.AddToRemove(C.Id, kind, C.Id, *old);
    if (!CachePaths::FileExists(*L)) r.FilesMissing.Set(C.Id, kind, C.Id, N.Content.Id, Request(U + N.Content.Id, *L));
  } else if (C.Content.Timestamp != N.Content.Timestamp) {
    // The same id means the same local name, so the new version goes to the pending path and
    // leaves the current file in place until it is promoted.
    r.FilesToUpdate.Set(C.Id, kind, C.Id, N.Content.Id, Request(U + N.Content.Id, *pending));
  } else if (!CachePaths::FileExists(*L)) {
    r.FilesMissing.Set(C.Id, kind, C.Id, N.Content.Id, Request(U + N.Content.Id, *L));
  }

  // 2. The depth map, for the depth-map pano types. A cached pano without one gets the
  // new depth map as missing.
  const auto type = N.PanoType();
  if (N.Depthmap && (type == ::PanoType::SphericalMonoDepthmap || type == ::PanoType::SphericalStereoDepthmap)) {
    const std::string& I = N.Depthmap->Content.Id;
    auto local = CachePaths::Local(D, I);
    auto up = CachePaths::Pending(D, I);
    // The remote name carries "-stereo" for both depth-map types, while the local name is the bare
    // id. GetDownloadList builds the same pair.
    const std::string url = U + I + "-stereo";
    if (!local || !up) {
      CachePaths::LogRefused("depth map");
    } else if (!C.Depthmap || C.Depthmap->Content.Id != I) {
      // A cached pano without a depth map has no old file to remove.
      if (C.Depthmap)
        if (auto old = CachePaths::Local(D, C.Depthmap->Content.Id)) r.AddToRemove(C.Id, ContentType::DepthMap, C.Id, *old);
      if (!CachePaths::FileExists(*local)) r.FilesMissing.Set(C.Id, ContentType::DepthMap, C.Id, I, Request(url, *local));
    } else if (C.Depthmap->Content.Timestamp != N.Depthmap->Content.Timestamp) {
      r.FilesToUpdate.Set(C.Id, ContentType::DepthMap, C.Id, I, Request(url, *up));
    } else if (!CachePaths::FileExists(*local)) {
      r.FilesMissing.Set(C.Id, ContentType::DepthMap, C.Id, I, Request(url, *local));
    }
  }

  // 3. and 4. Music, image spots, animation spots, video spots, animation-video spots.
  DiffList(r, C.Id, MusicFiles(), C.Bgm, N.Bgm, D, U);
  DiffList(r, C.Id, ImageSpotFiles(), C.MediaSpots, N.MediaSpots, D, U);
  // Animation spots bypass DiffList because one spot owns many files in a nested folder and not a
  // single content record. As there, an absent fresh list changes nothing.
  if (N.AnimationSpots) {
    auto cmp = Varnok::ContentLoaderUtils::CompareContent(C.AnimationSpots, N.AnimationSpots);
    for (const auto& spot : cmp.Removed) {
      if (!spot) continue;
      // Removal is listed texture by texture under the spot's Id.
      ForEachTexture(*spot, [&](const std::string& textureId) {
        if (auto local = CachePaths::Nested(D, spot->Id, textureId))
          r.AddToRemove(C.Id, ContentType::AnimationSpot, spot->Id, *local);
      });
    }
    for (const auto& spot : cmp.Added)
      if (spot) AddAnimationDownloads(r.FilesMissing, C.Id, *spot, D, U, false);
    // Only the fresh spot matters: textures it names that are not on disk are queued, and those
    // present are kept.
    for (const auto& [o, n] : cmp.Matched)
      if (n) AddAnimationDownloads(r.FilesMissing, C.Id, *n, D, U, true);
  }
  DiffList(r, C.Id, VideoSpotFiles(), C.VideoSpots, N.VideoSpots, D, U);
  DiffList(r, C.Id, AnimationVideoSpotFiles(), C.AnimationVideoSpots, N.AnimationVideoSpots, D, U);
  return r;
}

// The pano file and the depth map have no element of their own, so the pano's Id stands in as
// their element id. The content kind keeps the two apart.
ElementRequests RemotePanoramic::GetDownloadList(const std::string& D, const std::string& U) const {
  ElementRequests out;
  const ContentType kind = IsVideoPano() ? ContentType::VideoPano : ContentType::Pano;
  if (auto L = CachePaths::Local(D, Content.Id, kind == ContentType::VideoPano ? ".mp4" : ""))
    out.Set(Id, kind, Id, Content.Id, Request(U + Content.Id, *L));
  else
    CachePaths::LogRefused(KindLabel(kind));
  // Depends on the depth map's presence alone; PanoType() is not consulted here.
  if (Depthmap) {
    const std::string& I = Depthmap->Content.Id;
    if (auto local = CachePaths::Local(D, I))
      out.Set(Id, ContentType::DepthMap, Id, I, Request(U + I + "-stereo", *local));
    else
      CachePaths::LogRefused("depth map");
  }
  AddDownloads(out, Id, MusicFiles(), Bgm, D, U);
  AddDownloads(out, Id, ImageSpotFiles(), MediaSpots, D, U);
  for (const auto& spot : Items(AnimationSpots))
    if (spot) AddAnimationDownloads(out, Id, *spot, D, U, false);
  AddDownloads(out, Id, VideoSpotFiles(), VideoSpots, D, U);
  AddDownloads(out, Id, AnimationVideoSpotFiles(), AnimationVideoSpots, D, U);
  return out;
}

// Mirrors GetDownloadList. A file kind added there must be added here too, or its files stay
// behind when the pano leaves the gallery.
std::vector<ElementKey> RemotePanoramic::GetFileRemovalList(const std::string& D) const {
  std::vector<ElementKey> out;
  const ContentType kind = IsVideoPano() ? ContentType::VideoPano : ContentType::Pano;
  if (auto L = CachePaths::Local(D, Content.Id, kind == ContentType::VideoPano ? ".mp4" : ""))
    out.push_back(std::make_shared<Varnok::PanoElementPath>(Id, kind, Id, *L));
  if (Depthmap)
    if (auto local = CachePaths::Local(D, Depthmap->Content.Id))
      out.push_back(std::make_shared<Varnok::PanoElementPath>(Id, ContentType::DepthMap, Id, *local));
  AddRemovals(out, Id, MusicFiles(), Bgm, D);
  AddRemovals(out, Id, ImageSpotFiles(), MediaSpots, D);
  for (const auto& spot : Items(AnimationSpots)) {
    if (!spot) continue;
    // Repeats are not filtered as they are for downloads, so a picture shown to both eyes is
    // listed twice.
    ForEachTexture(*spot, [&](const std::string& textureId) {
      if (auto local = CachePaths::Nested(D, spot->Id, textureId))
        out.push_back(std::make_shared<Varnok::PanoElementPath>(Id, ContentType::AnimationSpot, spot->Id, *local));
    });
  }
  AddRemovals(out, Id, VideoSpotFiles(), VideoSpots, D);
  AddRemovals(out, Id, AnimationVideoSpotFiles(), AnimationVideoSpots, D);
  return out;
}

// Stops at the first required file that is absent. On false, usedFiles therefore holds only the
// files found so far, and later pending files have not been moved. Although const, the method can
// rename files on disk.
bool RemotePanoramic::CheckPanoLocalContentAvailability(const std::string& G, bool usePendingUpdateFiles,
                                                         std::vector<std::string>& usedFiles) const {
  usedFiles.clear();
  // A file: promote its waiting update, then it must exist (unless optional).
  auto check = [&](const std::string& id, const std::string& suffix, bool optional) {
    auto local = CachePaths::Local(G, id, suffix);
    // An id that names no file counts as missing, which only an optional file survives.
    if (!local) return optional;
    if (usePendingUpdateFiles) {
      auto pending = CachePaths::Pending(G, id, suffix);
      // The result is not examined, since the existence check below decides. If the move fails, an
      // old file still in place passes the check.
      if (pending && CachePaths::FileExists(*pending)) ReplaceFile(*local, *pending);
    }
    if (!CachePaths::FileExists(*local)) return optional;
    usedFiles.push_back(*local);
    return true;
  };
  // The suffix must follow the same rule as GetDownloadList, or a stored video pano would count as
  // missing.
  if (!check(Content.Id, IsVideoPano() ? ".mp4" : "", false)) return false;
  if (Depthmap && !check(Depthmap->Content.Id, "", false)) return false;
  // The result is dropped because music is optional, but the call still promotes a waiting track
  // and records the file.
  for (const auto& track : Items(Bgm))
    if (track) check(track->Content.Id, "", true);
  for (const auto& spot : Items(MediaSpots))
    if (spot && !check(spot->Content.Id, "", false)) return false;
  for (const auto& spot : Items(AnimationSpots)) {
    if (!spot) continue;
    bool ok = true;
    // ForEachTexture cannot be stopped early; testing ok first at least spares the disk lookups
    // after the first failure. No pending file is looked for, since UpdateWith queues textures
    // only as missing, at their final paths.
    ForEachTexture(*spot, [&](const std::string& textureId) {
      auto local = CachePaths::Nested(G, spot->Id, textureId);
      ok = ok && local && CachePaths::FileExists(*local);
    });
    if (!ok) return false;
  }
  for (const auto& spot : Items(VideoSpots))
    if (spot && !check(spot->Video.Id, ".mp4", false)) return false;
  for (const auto& spot : Items(AnimationVideoSpots))
    if (spot && !check(spot->Video.Id, spot->Video.Mime == "video/mp4" ? ".mp4" : "", false)) return false;
  return true;
}

bool RemotePanoramic::ReplaceFile(const std::string& oldFile, const std::string& newFile) {
  // A rename replaces the old file in one step; the old one is never gone before the new
  // one took its name.
  std::error_code ec;
  // Checked first, so that without a new file the old one is left untouched.
  if (!std::filesystem::exists(newFile, ec)) return false;
  // The error_code form reports failure through ec and does not throw. A rename cannot cross file
  // systems, so both paths must lie on the same one.
  std::filesystem::rename(newFile, oldFile, ec);
  return !ec;
}

void RemotePanoramic::ApplyDepthmapSettingsOverride(std::shared_ptr<DepthmapContentSettings> settings) {
  // Writes into the shared depth-map record, so other holders of the same pointer see the new
  // settings. Without a depth map the settings are dropped.
  if (Depthmap) Depthmap->AppSettings = std::move(settings);
}

// A pano holds at most one depth map, so Add and Update both replace it. Update types other than
// these and Remove change nothing.
void RemotePanoramic::UpdateDepthMap(std::shared_ptr<DepthContentInfo> depthContentInfo, GalleryUpdateType updateType) {
  if (updateType == GalleryUpdateType::Add || updateType == GalleryUpdateType::Update)
    Depthmap = std::move(depthContentInfo);
  else if (updateType == GalleryUpdateType::Remove)
    Depthmap = nullptr;
}

// Changes the list in memory only and touches no file. The result is ignored, so an Update or
// Remove whose Id is not in the list passes silently; the three methods below behave alike.
void RemotePanoramic::UpdateImageSpot(std::shared_ptr<RemoteMediaSpot> imageSpot, GalleryUpdateType updateType) {
  FindAndApply(MediaSpots, imageSpot, updateType);
}
void RemotePanoramic::UpdateVideoSpot(std::shared_ptr<VideoSpotDTO> videoSpot, GalleryUpdateType updateType) {
  FindAndApply(VideoSpots, videoSpot, updateType);
}
void RemotePanoramic::UpdateAnimationSpot(std::shared_ptr<AnimationSpotDTO> animationSpotDto,
                                          GalleryUpdateType updateType) {
  FindAndApply(AnimationSpots, animationSpotDto, updateType);
}
void RemotePanoramic::UpdateAnimationVideoSpot(std::shared_ptr<AnimationVideoSpotDTO> animationSpot,
                                               GalleryUpdateType updateType) {
  FindAndApply(AnimationVideoSpots, animationSpot, updateType);
}

std::string RemotePanoramic::ToString() const {
  // An absent size prints as empty text. std::to_string writes six decimals, so 1.5 appears as
  // "1.500000".
  return "Id: " + Id + " Name: " + Name + " Type: " + Type + " Size: " + (Size ? std::to_string(*Size) : "") +
         " ContentId: " + Content.Id + " ThumbId: " + ThumbnailId;
}
