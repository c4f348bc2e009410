#pragma once
// The root of a gallery document. Read it whole with engine::json::FromText<RemoteData>;
// a text that is no JSON, or any value that does not fit its member, throws
// engine::json::FormatError and nothing is read.
//
// Setting "UserInfo" stamps that user as Owner on every gallery already in `Galleries`:
// galleries that come after it in the text are not stamped.
#include <cstdint>
#include <memory>
#include <optional>

#include "records/LoginPlugin/UserInfo.h"
#include "records/Remote/RemoteGallery.h"
#include "records/Remote/RemoteObject.h"
#include "records/Remote/RemoteProject.h"

class RemoteData {
 public:
  int32_t StatusCode = 0;  // stored, not acted upon
  RemoteList<std::shared_ptr<RemoteGallery>> Galleries;  // outside any project
  RemoteList<std::shared_ptr<RemoteProject>> Projects;   // top-level projects

  const std::shared_ptr<Varnok::UserInfo>& UserInfo() const { return _userInfo; }
  void SetUserInfo(std::shared_ptr<Varnok::UserInfo> userInfo);

  // The first project's link branding when there is a project, else the first gallery's;
  // none without either or without branding.
  std::optional<RemoteSplashCustomContentInfo> GetDlinkCustomSettings() const;

  static const engine::json::MemberTable<RemoteData>& JsonTable();

 private:
  std::shared_ptr<Varnok::UserInfo> _userInfo;
};
