/*
 * Keeps the current user record in memory, mirrors it to the prefs as JSON text and announces
 * changes to it. Set is the write path; ConnectDirectories lets Directories ask for the current
 * user's name.
 */
#include "accounts/LoginPlugin/UserInfo.h"

#include "foundation/Directories.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "engine/Prefs.h"

namespace Varnok {

const engine::json::MemberTable<UserInfo>& UserInfo::JsonTable() {
  static const auto t = engine::json::MemberTable<UserInfo>()
                            .Field("Name", &UserInfo::Name)
                            .Field("ProfileInfo", &UserInfo::ProfileInfo, engine::json::OmitNull())
                            .Field("Source", &UserInfo::Source, engine::json::EnumNumber());
  return t;
}

void UserInfo::Set(std::shared_ptr<UserInfo> record) {
  s_instance = std::move(record);
  if (s_instance)
    engine::PlayerPrefs::SetString("USER_INFO", engine::json::ToText(*s_instance));
  else
    engine::PlayerPrefs::DeleteKey("USER_INFO");
  // Raised last, so handlers already find the new record and its stored copy; clearing with null
  // raises it too.
  ActionExtentions::InvokeIfNotNull(E_Set);
}

void UserInfo::ConnectDirectories() {
  Directories::SetCurrentUserSource([]() -> std::optional<std::string> {
    if (!HasInstance()) return std::nullopt;
    return Instance()->Name;
  });
}

// Leaves the stored text in place and raises nothing.
void UserInfo::Reset() {
  s_instance.reset();
  E_Set.Clear();
}

// Both records share one MainOrganization object, since just its pointer is copied.
std::shared_ptr<UserInfo> UserInfo::FromRawUser(const UserInfo& raw, UserInfoSource source) {
  auto copy = std::make_shared<UserInfo>(raw);
  copy->Source = source;
  if (source == UserInfoSource::Deeplink) copy->Name = "dLink";
  return copy;
}

}  // namespace Varnok
