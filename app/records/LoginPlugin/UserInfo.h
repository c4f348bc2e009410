#pragma once
// The record of the user the app acts for, and the one current record.
//
// The same JSON form comes from the portal (sign-in answer, gallery document), the brand
// asset, the developer override file and the stored copy under "USER_INFO": every member
// is written (enumerations as numbers) except "ForcedFollowMode" when it has no value;
// unknown keys are ignored and missing ones leave the member empty.
//
// The current record is shared by reference (Instance); code that needs its own record
// takes Clone(). Set makes a record (or none) current, stores it and raises E_Set; a
// record that cannot be stored still becomes current. Name names the per-user cache
// folder only through the safe folder-name helper. Main thread only.
#include "engine/Seam.h"
#include <functional>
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

  std::shared_ptr<Organization> Clone() const { return std::make_shared<Organization>(*this); }
  static const engine::json::MemberTable<Organization>& JsonTable();
};

class UserInfo {
 public:
  enum class UserInfoSource { Raw = 0, Default = 1, Deeplink = 2, Login = 3 };

  static constexpr const char* PREFS_KEY = "USER_INFO";
  static constexpr const char* DEV_USER_INFO_FILE = "userInfo.json";

  std::string Name;
  std::string UserFullName;
  std::string RootSpaceId;
  std::shared_ptr<Organization> MainOrganization;
  // The branding profile, as the portal sent it (the branding record of the gallery
  // document); null when absent.
  engine::json::Json ProfileInfo;
  std::string Hash;
  std::string UserStatus;
  std::string Email;
  std::string PublicId;
  UserInfoSource Source = UserInfoSource::Raw;
  // A FollowMode value imposed on the user's shared sessions; none when not set.
  std::optional<int> ForcedFollowMode;
  // Whether the account may use the voice assistant; written only when the portal said.
  std::optional<bool> VoiceAssistantAvailable;
  // Not stored: a record restored from the device after a sign-in found no portal. It is
  // good for viewing only; nothing that needs a live session treats it as signed in.
  bool IsOffline = false;
  // A record current and signed in for real (not an offline restore).
  static bool HasLiveInstance() { return s_instance && !s_instance->IsOffline; }

  static std::shared_ptr<UserInfo> Instance() { return s_instance; }
  static bool HasInstance() { return s_instance != nullptr; }
  static inline engine::Delegate<void()> E_Set;
  // Read by the developer overlay only.
  static inline bool IsDevUser = false;

  // Makes the record current (none clears it), stores it and raises E_Set.
  static void Set(std::shared_ptr<UserInfo> record);
  // Makes the stored record current (none when nothing is stored); a stored text that does
  // not parse leaves the current record as it is.
  static void LoadFromPrefs();
  // The developer override: "userInfo.json" in the app's private data folder; none when it
  // is missing, empty or not a record.
  static std::shared_ptr<UserInfo> GetDevUserInfo();
  // A copy carrying `source`; a Deeplink copy is named "dLink". The raw record is unchanged.
  static std::shared_ptr<UserInfo> FromRawUser(const UserInfo& raw, UserInfoSource source);

  // Member by member, with copies of its own of the organisation and the profile.
  std::shared_ptr<UserInfo> Clone() const;
  // Replaces the current record by the fresher one (keeping the current Source) without
  // storing it or raising E_Set, then starts the branding download of the fresher profile
  // with the link's branding.
  void UpdateWith(const UserInfo& fresher, const engine::json::Json& dlinkSettings);
  // A log text: name, root space, organisation.
  std::string ToString() const;

  // Starts the branding download of a profile and a link's branding; set by start-up.
  static inline engine::Seam<void(const engine::json::Json& profile, const engine::json::Json& dlinkSettings)> BrandingDownload{"UserInfo::BrandingDownload"};

  // Lets the cache folders follow the current user (the app does this at start).
  static void ConnectDirectories();

  static const engine::json::MemberTable<UserInfo>& JsonTable();
  // Forgets the current record, E_Set's subscribers and the hooks (tests).
  static void Reset();

 private:
  static inline std::shared_ptr<UserInfo> s_instance;
};

}  // namespace Varnok

VIEWER_JSON_ENUM(Varnok::UserInfo::UserInfoSource, {{Varnok::UserInfo::UserInfoSource::Raw, "Raw"},
                                                    {Varnok::UserInfo::UserInfoSource::Default, "Default"},
                                                    {Varnok::UserInfo::UserInfoSource::Deeplink, "Deeplink"},
                                                    {Varnok::UserInfo::UserInfoSource::Login, "Login"}})
