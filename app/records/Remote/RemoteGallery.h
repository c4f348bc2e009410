#pragma once
// A gallery as the portal sends it. A file's address is `ContentUrl` + `Id` + "/" + the
// file's content id. "SpaceType" and "FadeStyle" must name a member of their enum
// (case-sensitive; a whole number in text is taken as the value) when present.
// "ForcedFollowMode" is read by number or name (case ignored), written as the number and
// left out when none.
#include <memory>
#include <optional>
#include <string>

#include "records/LoginPlugin/UserInfo.h"
#include "records/Remote/ContentInfo.h"
#include "records/Remote/ContentUpdateInfo.h"
#include "records/Remote/RemoteSplashCustomContentInfo.h"
#include "records/Remote/RemoteBgm.h"
#include "records/Remote/RemoteCustomSettings.h"
#include "records/Remote/RemoteEnums.h"
#include "records/Remote/RemoteMiniMap.h"
#include "records/Remote/RemoteObject.h"
#include "records/Remote/RemotePanoramic.h"

class RemoteGallery : public RemoteObject, public std::enable_shared_from_this<RemoteGallery> {
 public:
  double Size = 0;  // as sent; only logged
  std::string ContentUrl;
  std::string Timestamp;  // version of the gallery as a whole
  std::string ParentId;   // the project holding it
  RemoteList<std::shared_ptr<RemoteBgm>> Bgm = std::vector<std::shared_ptr<RemoteBgm>>{};
  std::shared_ptr<RemoteMiniMap> MiniMap;
  std::shared_ptr<RemoteCustomSettings> CustomSettings;
  ContentInfo ThumbnailContent;  // empty Id: no thumbnail
  RemoteList<std::shared_ptr<RemotePanoramic>> Panos = std::vector<std::shared_ptr<RemotePanoramic>>{};
  RemoteList<std::shared_ptr<RemotePanoramic>> Videos = std::vector<std::shared_ptr<RemotePanoramic>>{};
  ::SpaceType GallerySpaceType = ::SpaceType::UserSpace;
  ::FadeStyle GalleryFadeStyle = ::FadeStyle::None;
  std::optional<FollowMode> ForcedFollowMode;
  std::shared_ptr<Varnok::UserInfo> Owner;  // the document's user; not in the document

  std::string SpaceType() const { return engine::json::EnumName(GallerySpaceType); }
  void SetSpaceType(const std::string& name);  // throws engine::json::FormatError
  std::string FadeStyle() const { return engine::json::EnumName(GalleryFadeStyle); }
  void SetFadeStyle(const std::string& name);  // throws engine::json::FormatError

  // No thumbnail, or neither a pano nor a video: the synchroniser skips the gallery.
  bool isInvalid() const;
  // "Id: {0} Name: {1} ThumbId: {2} Size: {3}".
  std::string ToString() const;

  // ---- The gallery's files in the cache. The gallery folder is the parent folder + Id +
  // "/", the base address ContentUrl + Id + "/". Ids that name no file are skipped (logged)
  // and count as missing.
  // Every file the cache does not have yet (no existence checks).
  Varnok::GalleryUpdateInfo GetDownloadList(const std::string& galleryParentDir) const;
  // Diff of this cached record against the fresh one; changes neither (except that this
  // record gets an empty branding record when the new one has branding).
  Varnok::GalleryUpdateInfo UpdateWith(const std::shared_ptr<RemoteGallery>& newGallery,
                                       const std::string& galleryParentDir);
  // Whether the gallery's required files are on disk: the thumbnail, the floor plan and
  // each pano's files. Music and branding icons are optional: missing ones do not fail
  // the check. With usePendingUpdateFiles waiting "up_" files are moved into place first;
  // with cleanUpUnusedFiles, on success, files directly in the folder that no record
  // names are deleted (the info-spot image cache, spot id + "_" + name, is kept).
  bool CheckGalleryLocalContentAvailability(const std::string& galleryParentDir, bool usePendingUpdateFiles,
                                            bool cleanUpUnusedFiles);
  std::shared_ptr<RemotePanoramic> GetRemotePano(const std::string& id) const;
  std::shared_ptr<DepthContentInfo> GetDepthmapContent(const std::string& panoID) const;
  // The record an entry stands for, or none.
  std::shared_ptr<RemoteObject> GetRemoteElement(const Varnok::PanoElementPath& elementPath) const;
  // The branding file an entry stands for, or none.
  std::optional<ContentInfo> GetCustomContentInfo(const Varnok::PanoElementPath& elementPath) const;
  // Applies one arrived element to this record; always false.
  bool UpdateSingleElement(const Varnok::PanoElementPath& elementPath, std::shared_ptr<RemoteObject> remoteObject,
                           Varnok::GalleryUpdateType updateType);
  bool UpdateSinglePano(const std::shared_ptr<RemotePanoramic>& updatedPanoramic, bool fullUpdate);
  void UpdateSingleCustomElement(const Varnok::PanoElementPath& elementPath, const std::optional<ContentInfo>& contentInfo,
                                 Varnok::GalleryUpdateType updateType);
  void UpdateDepthmap(const Varnok::PanoElementPath& elementPath, std::shared_ptr<DepthContentInfo> depthContentInfo,
                      Varnok::GalleryUpdateType updateType);
  void ApplyDepthmapSettingsOverride(const std::vector<DepthmapSettingsOverrideInfo>& overrideInfo);
  static bool ReplaceFile(const std::string& oldFile, const std::string& newFile);
  std::optional<RemoteSplashCustomContentInfo> GetSplashInfo() const;

  // Gallery folder under the parent, none for an id that names no folder.
  std::optional<std::string> GalleryFolder(const std::string& galleryParentDir) const;
  std::string BaseAddress() const { return ContentUrl + Id + "/"; }

  static const engine::json::MemberTable<RemoteGallery>& JsonTable();
};
