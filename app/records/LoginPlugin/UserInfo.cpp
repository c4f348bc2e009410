/*
 * Keeps the one current user record and moves it between memory, PlayerPrefs and JSON. Set stores
 * and announces a record; LoadFromPrefs ends in it unless the stored text fails to parse, while
 * UpdateWith swaps the record silently. The member tables serve both the writing and the reading.
 */
#include "records/LoginPlugin/UserInfo.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "foundation/Directories.h"
#include "foundation/Extensions/ActionExtentions.h"

namespace Varnok {

const engine::json::MemberTable<Organization>& Organization::JsonTable() {
  // Texts without a value are written as null.
  static const auto t = engine::json::MemberTable<Organization>(engine::json::EmptyTextAsNull())
                            .Field("Code", &Organization::Code)
                            .Field("Name", &Organization::Name)
                            .Field("SpaceId", &Organization::SpaceId);
  return t;
}

const engine::json::MemberTable<UserInfo>& UserInfo::JsonTable() {
  using U = UserInfo;
  // IsOffline has no entry here, so it is never stored and a restored record starts with it false.
  static const auto t = engine::json::MemberTable<UserInfo>(engine::json::EmptyTextAsNull())
                            .Field("Name", &U::Name)
                            .Field("UserFullName", &U::UserFullName)
                            .Field("RootSpaceId", &U::RootSpaceId)
                            .Field("MainOrganization", &U::MainOrganization)
                            .Field("ProfileInfo", &U::ProfileInfo)
                            .Field("Hash", &U::Hash)
                            .Field("UserStatus", &U::UserStatus)
                            .Field("Email", &U::Email)
                            .Field("PublicId", &U::PublicId)
                            .Field("Source", &U::Source, engine::json::EnumNumber())
                            .Field("ForcedFollowMode", &U::ForcedFollowMode, engine::json::OmitNull())
                            .Field("VoiceAssistantAvailable", &U::VoiceAssistantAvailable, engine::json::OmitNull());
  return t;
}

// The record becomes current before it is written, so E_Set's subscribers already find it through
// Instance.
void UserInfo::Set(std::shared_ptr<UserInfo> record) {
  s_instance = std::move(record);
  try {
    if (s_instance)
      engine::PlayerPrefs::SetString(PREFS_KEY, engine::json::ToText(*s_instance));
    else
      engine::PlayerPrefs::DeleteKey(PREFS_KEY);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("the user record could not be stored: ") + e.what());
  }
  // Stands after the try block, so a failed write and a cleared record are announced too.
  ActionExtentions::InvokeIfNotNull(E_Set);
}

void UserInfo::ConnectDirectories() {
  // The lambda looks the record up at each call, so later changes of user are followed without
  // connecting again.
  Directories::SetCurrentUserSource([]() -> std::optional<std::string> {
    if (!HasInstance()) return std::nullopt;
    return Instance()->Name;
  });
}

void UserInfo::LoadFromPrefs() {
  if (!engine::PlayerPrefs::HasKey(PREFS_KEY)) {
    Set(nullptr);
    return;
  }
  std::shared_ptr<UserInfo> stored;
  try {
    stored = std::make_shared<UserInfo>(engine::json::FromText<UserInfo>(engine::PlayerPrefs::GetString(PREFS_KEY)));
  } catch (const std::exception&) {
    return;  // a damaged copy leaves the current record
  }
  Set(stored);
}

std::shared_ptr<UserInfo> UserInfo::GetDevUserInfo() {
  // Only the app's own folder: anything on shared storage could be planted by another app.
  auto text = engine::files::ReadAllText(engine::platform::PersistentDataPath() + "/" + DEV_USER_INFO_FILE);
  if (!text || text->empty()) return nullptr;
  try {
    auto j = engine::json::Parse(*text);
    // An array, a number or null parses without throwing, so it has to be turned away here.
    if (!j.is_object()) return nullptr;
    std::shared_ptr<UserInfo> record;
    engine::json::Codec<std::shared_ptr<UserInfo>>::Read(j, record, {});
    return record;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<UserInfo> UserInfo::Clone() const {
  auto copy = std::make_shared<UserInfo>(*this);
  // Copying the record copies only the pointer; without this step both records would share one
  // Organization.
  if (MainOrganization) copy->MainOrganization = MainOrganization->Clone();
  return copy;  // ProfileInfo is a value: copied with the record
}

std::shared_ptr<UserInfo> UserInfo::FromRawUser(const UserInfo& raw, UserInfoSource source) {
  auto copy = raw.Clone();
  copy->Source = source;
  // A raw record named "guest1" becomes "dLink" for Deeplink but stays "guest1" for Login.
  if (source == UserInfoSource::Deeplink) copy->Name = "dLink";
  return copy;
}

void UserInfo::UpdateWith(const UserInfo& fresher, const engine::json::Json& dlinkSettings) {
  // Source is this object's, not the fresher record's. The assignment may release the last
  // reference to this object, so what follows uses only statics and the arguments.
  s_instance = FromRawUser(fresher, Source);
  if (BrandingDownload) BrandingDownload(fresher.ProfileInfo, dlinkSettings);
}

std::string UserInfo::ToString() const {
  std::string s = "UserInfo\n  Name: " + Name + "\n  RootSpaceId: " + RootSpaceId + "\n  Organization: ";
  s += MainOrganization ? MainOrganization->Name + " (" + MainOrganization->Code + ", space " + MainOrganization->SpaceId + ")"
                        : std::string("none");
  return s + "\n";
}

// The copy in PlayerPrefs stays, so LoadFromPrefs can bring the record back; E_Set is emptied
// without being raised.
void UserInfo::Reset() {
  s_instance.reset();
  E_Set = nullptr;
  IsDevUser = false;
  BrandingDownload = nullptr;
}

}  // namespace Varnok
