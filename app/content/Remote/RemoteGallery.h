#pragma once
// A gallery as the portal sends it. A file's address is `ContentUrl` + `Id` + "/" + the
// file's content id. "SpaceType" and "FadeStyle" must name a member of their enum
// (case-sensitive; a whole number in text is taken as the value) when present.
// "ForcedFollowMode" is read by number or name (case ignored), written as the number and
// left out when none.
#include <memory>
#include <optional>
#include <string>

#include "accounts/LoginPlugin/UserInfo.h"
#include "content/Remote/ContentInfo.h"
#include "content/Remote/RemoteBgm.h"
#include "content/Remote/RemoteCustomSettings.h"
#include "content/Remote/RemoteEnums.h"
#include "content/Remote/RemoteMiniMap.h"
#include "content/Remote/RemoteObject.h"
#include "content/Remote/RemotePanoramic.h"

class RemoteGallery : public RemoteObject {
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

  static const engine::json::MemberTable<RemoteGallery>& JsonTable();
};
