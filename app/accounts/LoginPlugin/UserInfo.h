#pragma once
// The current user record. The accounts subsystem fills in sign-in; this holds the record,
// its change event and its stored copy under "USER_INFO".
#include <memory>
#include <optional>
#include <string>

#include "engine/Delegate.h"
#include "engine/Json.h"

namespace Varnok {

struct Organization {
  std::string Code;
  std::string Name;
  std::string SpaceId;
};

class UserInfo {
 public:
  enum class UserInfoSource { Raw = 0, Default = 1, Deeplink = 2, Login = 3 };

  std::string Name;
  engine::json::Json ProfileInfo;  // the branding profile, as the portal sent it
  UserInfoSource Source = UserInfoSource::Raw;
  std::shared_ptr<Organization> MainOrganization;
  // A FollowMode value imposed on the user's shared sessions; none when not set.
  std::optional<int> ForcedFollowMode;

  static std::shared_ptr<UserInfo> Instance() { return s_instance; }
  static bool HasInstance() { return s_instance != nullptr; }
  // Makes the record current (none clears it), stores it and raises E_Set.
  static void Set(std::shared_ptr<UserInfo> record);
  // A copy carrying `source`; a Deeplink copy is named "dLink".
  static std::shared_ptr<UserInfo> FromRawUser(const UserInfo& raw, UserInfoSource source);
  static inline engine::Delegate<void()> E_Set;

  static const engine::json::MemberTable<UserInfo>& JsonTable();

 private:
  static inline std::shared_ptr<UserInfo> s_instance;
};

}  // namespace Varnok

VIEWER_JSON_ENUM(Varnok::UserInfo::UserInfoSource, {{Varnok::UserInfo::UserInfoSource::Raw, "Raw"},
                                                    {Varnok::UserInfo::UserInfoSource::Default, "Default"},
                                                    {Varnok::UserInfo::UserInfoSource::Deeplink, "Deeplink"},
                                                    {Varnok::UserInfo::UserInfoSource::Login, "Login"}})
