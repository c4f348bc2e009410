/*
 * Checks how a login outcome, the session cookie and the last connection time survive a restart. A
 * LogInData is turned into one line of text split by pipes and kept in SecurePrefs, while the
 * connection time goes to PlayerPrefs. Both stores keep a copy in memory and a file in the data
 * folder, so tests call Reload to read back what was really written. Older forms of the cookie,
 * the time and the text must still be understood.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "accounts/LoginPlugin/LogInData.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/SecurePrefs.h"
#include "support/TempDir.h"

using Varnok::LogInData;
using Varnok::UserAuthenticator;

namespace {

// Gives each test an empty data folder. TearDown reloads both stores so that no value read from it
// reaches the next test.
class LoginData : public ::testing::Test {
 protected:
  void SetUp() override { Use(data_); }
  void TearDown() override {
    engine::SecurePrefs::Reload();
    engine::PlayerPrefs::Reload();
  }
  // The path is set before the reloads, because the stores find their files through it. In the
  // other order they would load the previous folder's values.
  static void Use(const testsupport::TempDir& dir) {
    engine::platform::SetPersistentDataPath(dir.path());
    engine::SecurePrefs::Reload();
    engine::PlayerPrefs::Reload();
  }
  testsupport::TempDir data_;
};

// The fields are request id, code, error, user name, primary and secondary credential. The two
// numbers are required, and texts that are absent stay unset, which differs from the empty strings
// of "0|0|||P|".
TEST_F(LoginData, StoredTextFollowsThePipePatternAndParsesBack) {
  EXPECT_EQ(LogInData(0, 0, "", "", "P", "").ToParamString(), "0|0|||P|");

  LogInData shortForm("0|0");
  EXPECT_EQ(shortForm.RequestID, 0);
  EXPECT_FALSE(shortForm.Error);
  EXPECT_FALSE(shortForm.UserName);
  EXPECT_FALSE(shortForm.PrimaryCredential);
  EXPECT_FALSE(shortForm.SecondaryCredential);

  // A seventh field is ignored, and parsing alone does not mark a renewal.
  LogInData full("7|-3|Failed to pair device|user|pub|sec|extra");
  EXPECT_EQ(full.RequestID, 7);
  EXPECT_EQ(full.Code, -3);
  EXPECT_EQ(full.Error, "Failed to pair device");
  EXPECT_EQ(full.SecondaryCredential, "sec");
  EXPECT_FALSE(full.IsSessionRenew);

  // Numbers are taken strictly: a missing code, a fraction or a leading space throws instead of
  // being read in part.
  for (const char* bad : {"", "0", "x|0", "0|1.5", "0| 1"}) EXPECT_THROW(LogInData{std::string(bad)}, std::invalid_argument) << bad;
}

// Without escapes "a|b" would split in two and push every later field one place on, so the user
// name would read "b".
TEST_F(LoginData, TextsWithPipesAndBackslashesRoundTrip) {
  LogInData odd(1, 2, "a|b", "back\\slash", "p|\\|", "");
  LogInData back(odd.ToParamString());
  EXPECT_EQ(back.Error, "a|b");
  EXPECT_EQ(back.UserName, "back\\slash");
  EXPECT_EQ(back.PrimaryCredential, "p|\\|");
  EXPECT_EQ(back.SecondaryCredential, "");
  // Written before the escapes: a lone backslash stays as it was.
  EXPECT_EQ(LogInData("0|0|C:\\dir|||").Error, "C:\\dir");
}

TEST_F(LoginData, PairingOutcomeRoundTripsThroughTheEncryptedStoreOnly) {
  EXPECT_FALSE(LogInData::LoadFromPrefs());
  LogInData::SaveInPrefs(LogInData(0, 0, "", "", "public-id", ""));
  // Forces the load below to come from the file and not from memory.
  engine::SecurePrefs::Reload();
  auto loaded = LogInData::LoadFromPrefs();
  ASSERT_TRUE(loaded);
  // A login read back from the store is marked as a renewal, which is how later code tells it from
  // a fresh pairing.
  EXPECT_TRUE(loaded->IsSessionRenew);
  EXPECT_EQ(loaded->PrimaryCredential, "public-id");
  EXPECT_EQ(engine::files::ReadAllText(engine::SecurePrefs::FilePath())->find("public-id"), std::string::npos);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("LoginData"));

  // The store file carried to another data folder does not open there.
  testsupport::TempDir other;
  ASSERT_TRUE(engine::files::WriteAllText(other.path() + "/secure_prefs.json",
                                          *engine::files::ReadAllText(engine::SecurePrefs::FilePath())));
  // The same bytes under another path: the store is tied to its folder, so a copied file yields no
  // login. Going back to data_ shows that the original still opens.
  Use(other);
  EXPECT_FALSE(LogInData::LoadFromPrefs());
  Use(data_);
  ASSERT_TRUE(LogInData::LoadFromPrefs());

  // The constructor throws on this text, but LoadFromPrefs turns that into an empty result.
  engine::SecurePrefs::SetString("LoginData", "not|numbers");
  EXPECT_FALSE(LogInData::LoadFromPrefs());
  LogInData::RemoveFromPrefs();
  EXPECT_FALSE(engine::SecurePrefs::HasKey("LoginData"));
}

TEST_F(LoginData, APlainSessionCookieMovesToTheEncryptedStore) {
  const std::string line = "JSESSIONID=abc; Path=/; HttpOnly";
  engine::PlayerPrefs::SetString("SessionIdCookie", line);  // left by an older version
  // The read itself does the move: it returns the plain value, writes it to the encrypted store
  // and deletes the plain key. The reload after it proves that the new copy reached the disk.
  EXPECT_EQ(UserAuthenticator::GetSessionIdCookie(), line);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("SessionIdCookie"));
  engine::SecurePrefs::Reload();
  EXPECT_EQ(engine::SecurePrefs::GetString("SessionIdCookie"), line);
  EXPECT_EQ(UserAuthenticator::GetSessionIdCookie(), line);

  UserAuthenticator::DeleteSessionIdCookie();
  EXPECT_FALSE(UserAuthenticator::GetSessionIdCookie());
  UserAuthenticator::SetSessionIdCookie("JSESSIONID=new; Path=/; HttpOnly");
  // The plain file may not exist at all, hence the empty default. A new cookie must not show up in
  // it.
  EXPECT_EQ(engine::files::ReadAllText(engine::PlayerPrefs::FilePath()).value_or("").find("JSESSIONID"), std::string::npos);
}

TEST_F(LoginData, LastConnectionTimeIsWrittenInUtcAndTheOldFormStillReads) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  UserAuthenticator::SaveLastConnectionTime(now - hours(24 * 2));
  const std::string text = engine::PlayerPrefs::GetString("LastConnectionTime");
  // Ten characters of date, a T, eight of time and a Z make 20, with the T at index 10.
  EXPECT_EQ(text.size(), 20u);
  EXPECT_EQ(text[10], 'T');
  EXPECT_EQ(text.back(), 'Z');
  // The text holds whole seconds, so the time read back may differ slightly from the one saved.
  EXPECT_NEAR(duration_cast<seconds>(now - *UserAuthenticator::LastConnectionTime()).count(), 2 * 86400, 2);
  EXPECT_TRUE(UserAuthenticator::VerifyLastConnectionTime());
  // 2 days pass and 32 days fail, so the accepted age ends somewhere between the two.
  UserAuthenticator::SaveLastConnectionTime(now - hours(24 * 32));
  EXPECT_FALSE(UserAuthenticator::VerifyLastConnectionTime());

  // The form older versions wrote: local time in the device culture.
  const std::time_t t = system_clock::to_time_t(now - hours(24 * 3));
  std::tm local{};
  localtime_r(&t, &local);
  char old[32];
  std::strftime(old, sizeof old, "%m/%d/%Y %H:%M:%S", &local);
  char old12[32];
  std::strftime(old12, sizeof old12, "%m/%d/%Y %I:%M:%S %p", &local);
  // The same moment on a 24-hour and on a 12-hour clock. Both are read as local time, and reading
  // them as UTC would miss the 3 days by the device's offset.
  for (const char* form : {old, old12}) {
    engine::PlayerPrefs::SetString("LastConnectionTime", form);
    auto read = UserAuthenticator::LastConnectionTime();
    ASSERT_TRUE(read) << form;
    EXPECT_NEAR(duration_cast<seconds>(now - *read).count(), 3 * 86400, 2) << form;
  }
  // Unreadable text fails the check, whereas a missing key passes it, so a device that has no
  // recorded connection is not treated as expired.
  engine::PlayerPrefs::SetString("LastConnectionTime", "yesterday");
  EXPECT_FALSE(UserAuthenticator::VerifyLastConnectionTime());
  engine::PlayerPrefs::DeleteKey("LastConnectionTime");
  EXPECT_TRUE(UserAuthenticator::VerifyLastConnectionTime());
}

}  // namespace
