/*
 * Reads and writes the document root and hands its user on to the top-level galleries.
 */
#include "records/Remote/RemoteData.h"

using namespace engine::json;

// Galleries inside projects are not stamped here. A null user clears Owner on the galleries it
// reaches.
void RemoteData::SetUserInfo(std::shared_ptr<Varnok::UserInfo> userInfo) {
  _userInfo = std::move(userInfo);
  for (auto& g : Items(Galleries))
    if (g) g->Owner = _userInfo;
}

const MemberTable<RemoteData>& RemoteData::JsonTable() {
  using R = RemoteData;
  static const auto t = MemberTable<R>(NullResets())
                            .Field("StatusCode", &R::StatusCode)
                            .Field("Galleries", &R::Galleries)
                            .Field("Projects", &R::Projects)
                            .Property("UserInfo", &R::UserInfo, &R::SetUserInfo);
  return t;
}
