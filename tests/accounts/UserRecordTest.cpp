/*
 * Checks the user record as JSON, as the shared current instance, as a copy and as a file
 * override. Set and LoadFromPrefs change the instance and raise E_Set, and Set also writes the
 * preferences, while UpdateWith swaps the instance without doing either. Since the instance, the
 * event and the preferences are static state, each test starts from a new data folder and a reset
 * record.
 */
#include <gtest/gtest.h>

#include <memory>

#include "records/LoginPlugin/UserInfo.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "support/TempDir.h"

using Varnok::Organization;
using Varnok::UserInfo;
using Source = UserInfo::UserInfoSource;

namespace {

class UserRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path has to be set before Reload, so that the preferences are read from this test's
    // folder.
    engine::platform::SetPersistentDataPath(data_.path());
    engine::PlayerPrefs::Reload();
    UserInfo::Reset();
  }
  void TearDown() override {
    UserInfo::Reset();
    engine::PlayerPrefs::Reload();
  }
  // Fills every member that the JSON test looks for and leaves ForcedFollowMode unset, so that its
  // absence from the JSON can be checked.
  static std::shared_ptr<UserInfo> Sample() {
    auto u = std::make_shared<UserInfo>();
    u->Name = "ann";
    u->UserFullName = "Ann Example";
    u->RootSpaceId = "root-1";
    u->MainOrganization = std::make_shared<Organization>(Organization{"ORG", "Org Name", "space-9"});
    u->ProfileInfo = {{"Id", "p1"}, {"Logo", {{"Id", "logo"}}}};
    u->Hash = "h";
    u->UserStatus = "ACTIVE";
    u->Email = "ann@example.org";
    u->PublicId = "pub-42";
    u->Source = Source::Login;
    return u;
  }
  testsupport::TempDir data_;
};

TEST_F(UserRecord, JsonCarriesEveryMemberAndTheFollowModeOnlyWhenSet) {
  auto u = Sample();
  auto j = engine::json::Parse(engine::json::ToText(*u));
  for (const char* key : {"Name", "UserFullName", "RootSpaceId", "MainOrganization", "ProfileInfo", "Hash", "UserStatus",
                          "Email", "PublicId", "Source"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_FALSE(j.contains("ForcedFollowMode"));
  // The source is written as a number, with 3 for Login, so renumbering the enum would change the
  // meaning of records already stored.
  EXPECT_EQ(j["Source"], 3);
  EXPECT_EQ(j["MainOrganization"]["SpaceId"], "space-9");
  u->ForcedFollowMode = 2;
  EXPECT_EQ(engine::json::Parse(engine::json::ToText(*u))["ForcedFollowMode"], 2);

  auto back = engine::json::FromText<UserInfo>(engine::json::ToText(*u));
  EXPECT_EQ(back.PublicId, "pub-42");
  EXPECT_EQ(back.ForcedFollowMode, 2);
  EXPECT_EQ(back.Source, Source::Login);
  ASSERT_TRUE(back.MainOrganization);
  EXPECT_EQ(back.MainOrganization->Code, "ORG");

  // Unknown keys are skipped and missing ones leave the members at their defaults: no
  // organization, null profile, source Raw.
  auto sparse = engine::json::FromText<UserInfo>(R"({"Name":"bob","Unknown":{"x":1}})");
  EXPECT_EQ(sparse.Name, "bob");
  EXPECT_FALSE(sparse.MainOrganization);
  EXPECT_TRUE(sparse.ProfileInfo.is_null());
  EXPECT_EQ(sparse.Source, Source::Raw);
  EXPECT_FALSE(sparse.ForcedFollowMode);
}

TEST_F(UserRecord, SetStoresAndAnnouncesAndLoadFromPrefsRestores) {
  int raised = 0;
  UserInfo::E_Set += [&] { ++raised; };
  auto u = Sample();
  UserInfo::Set(u);
  EXPECT_EQ(UserInfo::Instance(), u);  // shared, not copied
  EXPECT_EQ(raised, 1);
  // Reloading makes the restore depend on what Set stored. The result is a new object with equal
  // content, hence the pointer inequality below.
  engine::PlayerPrefs::Reload();
  UserInfo::LoadFromPrefs();
  EXPECT_EQ(raised, 2);
  ASSERT_TRUE(UserInfo::Instance());
  EXPECT_NE(UserInfo::Instance(), u);
  EXPECT_EQ(UserInfo::Instance()->Email, "ann@example.org");

  // Text that does not parse keeps the current user and raises nothing. A missing key is
  // different: the last load in this test clears the user and announces it.
  engine::PlayerPrefs::SetString("USER_INFO", "{ broken");
  auto current = UserInfo::Instance();
  UserInfo::LoadFromPrefs();
  EXPECT_EQ(UserInfo::Instance(), current);  // kept, nothing announced
  EXPECT_EQ(raised, 2);

  // Setting null removes the stored text as well and still counts as a change, so listeners hear
  // of it.
  UserInfo::Set(nullptr);
  EXPECT_FALSE(UserInfo::HasInstance());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("USER_INFO"));
  EXPECT_EQ(raised, 3);
  UserInfo::LoadFromPrefs();  // nothing stored: none, announced
  EXPECT_FALSE(UserInfo::HasInstance());
  EXPECT_EQ(raised, 4);
}

TEST_F(UserRecord, ClonesOwnTheirPartsAndLinkCopiesAreNamedDLink) {
  auto u = Sample();
  auto copy = u->Clone();
  // The organization is held by pointer, so a memberwise copy would share it and this write would
  // reach the original.
  copy->MainOrganization->SpaceId = "changed";
  copy->ProfileInfo["Id"] = "p2";
  EXPECT_EQ(u->MainOrganization->SpaceId, "space-9");
  EXPECT_EQ(u->ProfileInfo["Id"], "p1");

  // A record without organization or profile must survive the copy, with both still empty in the
  // result.
  UserInfo bare;
  bare.Name = "bare";
  auto bareCopy = UserInfo::FromRawUser(bare, Source::Default);
  EXPECT_FALSE(bareCopy->MainOrganization);
  EXPECT_TRUE(bareCopy->ProfileInfo.is_null());
  EXPECT_EQ(bareCopy->Name, "bare");

  // Only the copy is renamed and given the new source; the record it was made from keeps "ann" and
  // Login.
  auto link = UserInfo::FromRawUser(*u, Source::Deeplink);
  EXPECT_EQ(link->Name, "dLink");
  EXPECT_EQ(link->Source, Source::Deeplink);
  EXPECT_EQ(u->Name, "ann");
  EXPECT_EQ(u->Source, Source::Login);
  EXPECT_NE(u->ToString().find("Org Name"), std::string::npos);
}

TEST_F(UserRecord, UpdateWithReplacesTheRecordQuietlyAndStartsTheBranding) {
  int raised = 0, downloads = 0;
  engine::json::Json gotProfile, gotLink;
  UserInfo::E_Set += [&] { ++raised; };
  UserInfo::BrandingDownload = [&](const engine::json::Json& profile, const engine::json::Json& link) {
    ++downloads;
    gotProfile = profile;
    gotLink = link;
  };
  auto current = Sample();
  current->Source = Source::Default;
  UserInfo::Set(current);
  // Taken before the update to show that UpdateWith does not write: the preferences keep the old
  // e-mail while the instance has the new one.
  const std::string stored = engine::PlayerPrefs::GetString("USER_INFO");

  UserInfo fresher;
  fresher.Name = "ann";
  fresher.Email = "new@example.org";
  fresher.Source = Source::Raw;
  fresher.ProfileInfo = {{"Id", "fresh"}};
  current->UpdateWith(fresher, {{"Id", "link"}});
  ASSERT_TRUE(UserInfo::Instance());
  EXPECT_EQ(UserInfo::Instance()->Email, "new@example.org");
  // The source stays that of the replaced record, Default, although the fresher one says Raw. The
  // single raise counted below came from Set.
  EXPECT_EQ(UserInfo::Instance()->Source, Source::Default);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("USER_INFO"), stored);
  EXPECT_EQ(downloads, 1);
  // The callback gets the fresher record's profile first and the link's JSON second.
  EXPECT_EQ(gotProfile["Id"], "fresh");
  EXPECT_EQ(gotLink["Id"], "link");
}

TEST_F(UserRecord, TheDeveloperOverrideComesOnlyFromThePrivateDataFolder) {
  testsupport::TempDir storage;
  const std::string previousRoot = engine::platform::SharedStorageRoot();
  engine::platform::SetSharedStorageRoot(storage.path());
  // A valid override is placed in shared storage, so finding none shows that the folder is not
  // read, not that the file was unusable.
  ASSERT_TRUE(engine::files::WriteAllText(storage.path() + "/userInfo.json", R"({"Name":"planted"})"));
  EXPECT_FALSE(UserInfo::GetDevUserInfo());
  engine::platform::SetSharedStorageRoot(previousRoot);

  const std::string own = data_.path() + "/userInfo.json";
  // No override results from an empty file, from text that is not JSON, or from valid JSON that is
  // not an object.
  for (const char* bad : {"", "not json", "[1,2]"}) {
    ASSERT_TRUE(engine::files::WriteAllText(own, bad));
    EXPECT_FALSE(UserInfo::GetDevUserInfo()) << bad;
  }
  // A Source in the file is honoured: 1 reads back as Default.
  ASSERT_TRUE(engine::files::WriteAllText(own, R"({"Name":"dev","Source":1})"));
  auto dev = UserInfo::GetDevUserInfo();
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->Name, "dev");
  EXPECT_EQ(dev->Source, Source::Default);
}

}  // namespace
