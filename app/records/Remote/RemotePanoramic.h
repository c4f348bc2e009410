#pragma once
// A still pano ("Panos") or a video pano ("Videos") as the portal sends it, with its scene
// elements. "ContentId" and "Timestamp" are `Content.Id` and `Content.Timestamp` (the later
// key wins). "LandingAngle" sets the angle and `IsAngleSet`, "IsAngleSet" sets the flag
// alone, so the later of the two keys wins; a null "LandingAngle" is skipped. "FadeStyle"
// must name a `FadeStyle` member (case-sensitive) when present.
#include <memory>
#include <optional>
#include <string>

#include "records/Remote/AnimationSpotDTO.h"
#include "records/Remote/BoundingBox.h"
#include "records/Remote/ContentInfo.h"
#include "records/Remote/ContentUpdateInfo.h"
#include "records/Remote/DepthContentInfo.h"
#include "records/Remote/RemoteBgm.h"
#include "records/Remote/RemoteEnums.h"
#include "records/Remote/RemoteInfoSpot.h"
#include "records/Remote/RemoteMediaSpot.h"
#include "records/Remote/RemoteObject.h"
#include "records/Remote/RemoteWarp.h"
#include "records/Remote/VideoPanoSettings.h"
#include "records/Remote/VideoSpotDTO.h"
#include "records/SceneObject/TransparentSpot.h"

class RemotePanoramic : public RemoteObject {
 public:
  std::string ThumbnailId;
  std::string ThumbnailTimestamp;
  std::optional<double> Size;
  std::string Type;  // a `PanoType` member name in any case; not checked here
  ContentInfo Content;
  std::shared_ptr<DepthContentInfo> Depthmap;
  ::FadeStyle PanoFadeStyle = ::FadeStyle::None;
  RemoteList<std::shared_ptr<RemoteBgm>> Bgm;  // replaces the gallery's music while shown
  RemoteList<RemoteWarp> Warps;
  RemoteList<RemoteInfoSpot> InfoSpots;
  RemoteList<std::shared_ptr<RemoteMediaSpot>> MediaSpots;
  RemoteList<std::shared_ptr<VideoSpotDTO>> VideoSpots;
  RemoteList<std::shared_ptr<AnimationSpotDTO>> AnimationSpots;
  RemoteList<std::shared_ptr<AnimationVideoSpotDTO>> AnimationVideoSpots;
  RemoteList<BoundingBox> BoundingBoxes;
  RemoteList<std::shared_ptr<TransparentSpot>> TransparentSpots;
  RemoteList<std::shared_ptr<DepthmapTransparentSpot>> DepthmapTransparentSpots;
  RemoteList<std::shared_ptr<TransparentPublicSpot>> TransparentPublicSpots;
  float PanoLandingAngle = 0;  // degrees
  bool IsAngleSet = false;
  std::shared_ptr<VideoPanoSettings> Settings;  // video panos

  std::string ContentId() const { return Content.Id; }
  void SetContentId(const std::string& id) { Content.Id = id; }
  std::string Timestamp() const { return Content.Timestamp; }
  void SetTimestamp(const std::string& timestamp) { Content.Timestamp = timestamp; }
  std::string FadeStyle() const { return engine::json::EnumName(PanoFadeStyle); }
  void SetFadeStyle(const std::string& name);  // throws engine::json::FormatError
  // Always the stored angle.
  std::optional<double> LandingAngle() const { return static_cast<double>(PanoLandingAngle); }
  void SetLandingAngle(std::optional<double> angle);
  // The main file is no JPEG or PNG picture (MIME type, case ignored).
  bool IsInvalid() const;

  // ---- The pano's files in the cache. `contentDir` is the gallery folder (ends in "/"),
  // `contentUrl` the gallery's content address. A file whose id names no file is skipped
  // (logged); for the on-disk check it counts as missing.
  // Content.Mime is exactly "video/mp4".
  bool IsVideoPano() const;
  // The type text as a PanoType name (case ignored); a depth map turns the spherical
  // standard types into their depth-map types; no name or Unknown gives
  // SphericalMonoStandard.
  ::PanoType PanoType() const;
  // Diff of this cached record against the fresh one with the same Id; changes neither.
  Varnok::ContentUpdateInfo UpdateWith(const RemotePanoramic& newPanoramic, const std::string& contentDir,
                                       const std::string& contentUrl) const;
  // Every file of a pano new to the gallery, without existence checks.
  Varnok::ElementRequests GetDownloadList(const std::string& contentOutputDir, const std::string& contentUrl) const;
  // Every local file of a pano that left the gallery (key contentID = full path).
  std::vector<Varnok::ElementKey> GetFileRemovalList(const std::string& contentOutputDir) const;
  // Whether the files are on disk, first moving waiting "up_" files into place when
  // asked. Music is optional (a missing track does not fail the check); the files found
  // are listed in usedFiles (animation textures, which live in sub-folders, are not).
  bool CheckPanoLocalContentAvailability(const std::string& galleryDir, bool usePendingUpdateFiles,
                                         std::vector<std::string>& usedFiles) const;
  // Deletes oldFile, moves newFile to its name; false on any failure.
  static bool ReplaceFile(const std::string& oldFile, const std::string& newFile);
  void ApplyDepthmapSettingsOverride(std::shared_ptr<DepthmapContentSettings> settings);
  // Patches applied as single downloaded elements arrive: Add appends (creating the list),
  // Update replaces the first element with the same Id, Remove removes it.
  void UpdateDepthMap(std::shared_ptr<DepthContentInfo> depthContentInfo, Varnok::GalleryUpdateType updateType);
  void UpdateImageSpot(std::shared_ptr<RemoteMediaSpot> imageSpot, Varnok::GalleryUpdateType updateType);
  void UpdateVideoSpot(std::shared_ptr<VideoSpotDTO> videoSpot, Varnok::GalleryUpdateType updateType);
  void UpdateAnimationSpot(std::shared_ptr<AnimationSpotDTO> animationSpotDto, Varnok::GalleryUpdateType updateType);
  void UpdateAnimationVideoSpot(std::shared_ptr<AnimationVideoSpotDTO> animationSpot,
                                Varnok::GalleryUpdateType updateType);
  void UpdatePanoContent(const RemotePanoramic& pano) { Content = pano.Content; }
  // "Id: {0} Name: {1} Type: {2} Size: {3} ContentId: {4} ThumbId: {5}".
  std::string ToString() const;

  static const engine::json::MemberTable<RemotePanoramic>& JsonTable();
};
