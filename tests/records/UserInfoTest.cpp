/*
 * Exercises the shared current user: setting a record keeps that same object, writes it as JSON to
 * the preferences and raises an event, while setting null clears both and raises the event again.
 * Copies made from a raw user and the per-user gallery folder are checked as well. The current
 * user and the directory hook outlast a test, so the fixture resets them after each one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "records/LoginPlugin/UserInfo.h"
#include "foundation/Directories.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "support/TempDir.h"

using Varnok::Directories;
using Varnok::UserInfo;
using Source = UserInfo::UserInfoSource;

namespace {

class CurrentUser : public ::testing::Test {
 protected:
  void SetUp() override { engine::platform::SetPersistentDataPath(dir_.path()); }
  // Runs while dir_ still exists, since members are destroyed only after TearDown.
  void TearDown() override {
    UserInfo::Set(nullptr);
    Directories::Reset();
  }
  testsupport::TempDir dir_;
};

TEST_F(CurrentUser, SetMakesTheRecordCurrentStoresItAndRaisesTheEvent) {
  int raised = 0;
  auto key = UserInfo::E_Set.Add([&] { ++raised; });
  auto user = std::make_shared<UserInfo>();
  user->Name = "ann";
  user->ProfileInfo = {{"Id", "p1"}};

  UserInfo::Set(user);
  EXPECT_TRUE(UserInfo::HasInstance());
  EXPECT_EQ(UserInfo::Instance(), user);
  EXPECT_EQ(raised, 1);
  engine::PlayerPrefs::Reload();  // read back from the file
  auto stored = engine::json::FromText<UserInfo>(engine::PlayerPrefs::GetString("USER_INFO"));
  EXPECT_EQ(stored.Name, "ann");
  EXPECT_EQ(stored.ProfileInfo, user->ProfileInfo);
  // Texts without a value are stored as null, and read back empty; the follow mode is left out.
  const auto json = engine::json::Json::parse(engine::PlayerPrefs::GetString("USER_INFO"));
  // A missing key fails here just as a filled one does: null has to be written out, unlike
  // ForcedFollowMode, which must be absent.
  for (const char* key : {"UserFullName", "RootSpaceId", "Hash", "UserStatus", "Email", "PublicId"})
    EXPECT_TRUE(json.contains(key) && json[key].is_null()) << key;
  EXPECT_TRUE(json["MainOrganization"].is_null());
  EXPECT_FALSE(json.contains("ForcedFollowMode"));
  EXPECT_EQ(stored.Email, "");
  Varnok::Organization org;
  org.SpaceId = "s1";
  const auto orgJson = engine::json::Json::parse(engine::json::ToText(org));
  EXPECT_TRUE(orgJson["Code"].is_null());
  EXPECT_EQ(orgJson["SpaceId"], "s1");

  UserInfo::Set(nullptr);
  EXPECT_FALSE(UserInfo::HasInstance());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("USER_INFO"));
  // Clearing counts as a change too: one call for ann, one for null.
  EXPECT_EQ(raised, 2);
  // The handler captures the local counter by reference; left registered, it would be called by
  // the Set(nullptr) in TearDown after that counter is gone.
  UserInfo::E_Set.Remove(key);
}

TEST_F(CurrentUser, FromRawUserCopiesAndADeepLinkCopyIsNamedDLink) {
  UserInfo raw;
  raw.Name = "owner";
  raw.ProfileInfo = {{"Logo", "a.png"}};
  auto link = UserInfo::FromRawUser(raw, Source::Deeplink);
  auto login = UserInfo::FromRawUser(raw, Source::Login);
  EXPECT_EQ(link->Name, "dLink");
  EXPECT_EQ(link->Source, Source::Deeplink);
  EXPECT_EQ(login->Name, "owner");
  EXPECT_EQ(login->Source, Source::Login);

  // Changing the copy's map must not reach the raw user, so the two can't share it.
  login->ProfileInfo["Logo"] = "b.png";
  EXPECT_EQ(raw.ProfileInfo["Logo"], "a.png");
  EXPECT_EQ(raw.Source, Source::Raw);
}

TEST_F(CurrentUser, ConnectedCacheFoldersFollowTheCurrentUser) {
  Directories::Reset();
  UserInfo::ConnectDirectories();
  auto user = std::make_shared<UserInfo>();
  user->Name = "ann";
  UserInfo::Set(user);
  EXPECT_EQ(Directories::USER_GALLERIES(), Directories::REMOTE_GALLERIES_BASE() + "ann/");
  user->Name = "bob";  // read at each use
  EXPECT_EQ(Directories::USER_GALLERIES(), Directories::REMOTE_GALLERIES_BASE() + "bob/");
  UserInfo::Set(nullptr);
  // Without a user the path is the base itself, with no subfolder.
  EXPECT_EQ(Directories::USER_GALLERIES(), Directories::REMOTE_GALLERIES_BASE());
}

}  // namespace
