/*
 * Checks a string store that writes sealed values to a JSON file and keeps its key in a file of
 * its own. Use sets the data folder and then reloads, in that order, so that the store picks up
 * the new folder. Tests reload after writing so that the following reads depend on what reached
 * the disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/SecurePrefs.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class SecureStore : public ::testing::Test {
 protected:
  void SetUp() override { Use(dir_); }
  // Runs while dir_ still exists, because members of the fixture are destroyed after TearDown.
  void TearDown() override { SecurePrefs::Reload(); }
  static void Use(const testsupport::TempDir& dir) {
    platform::SetPersistentDataPath(dir.path());
    SecurePrefs::Reload();
  }
  testsupport::TempDir dir_;
};

TEST_F(SecureStore, ValuesPersistSealedUnderAnOwnerOnlyKey) {
  EXPECT_FALSE(SecurePrefs::GetString("LoginData"));
  // A read of a new store writes nothing; the key comes with the first value.
  EXPECT_FALSE(files::Exists(SecurePrefs::KeyPath()));
  SecurePrefs::SetString("LoginData", "0|0|||public-id|");
  SecurePrefs::SetString("SessionIdCookie", "JSESSIONID=s3cr3t; Path=/; HttpOnly");
  SecurePrefs::Reload();
  EXPECT_EQ(SecurePrefs::GetString("LoginData"), "0|0|||public-id|");
  EXPECT_TRUE(SecurePrefs::HasKey("SessionIdCookie"));

  auto text = files::ReadAllText(SecurePrefs::FilePath());
  ASSERT_TRUE(text);
  // Only the values are hidden: the names stay readable as JSON members, which the damage test
  // below relies on.
  EXPECT_EQ(text->find("public-id"), std::string::npos);
  EXPECT_EQ(text->find("s3cr3t"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(SecurePrefs::KeyPath().c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(files::FileLength(SecurePrefs::KeyPath()), 32);

  SecurePrefs::DeleteKey("LoginData");
  SecurePrefs::Reload();
  EXPECT_FALSE(SecurePrefs::HasKey("LoginData"));
  EXPECT_TRUE(SecurePrefs::HasKey("SessionIdCookie"));
  SecurePrefs::DeleteAll();
  SecurePrefs::Reload();
  EXPECT_FALSE(SecurePrefs::HasKey("SessionIdCookie"));
}

TEST_F(SecureStore, AStoreCopiedToAnotherDataFolderReadsAsAbsent) {
  SecurePrefs::SetString("LoginData", "0|0|||public-id|");
  testsupport::TempDir other;
  // Copies the sealed values but not the key they were sealed with.
  ASSERT_TRUE(files::WriteAllText(other.path() + "/secure_prefs.json", *files::ReadAllText(SecurePrefs::FilePath())));
  Use(other);  // its own, new key
  testsupport::LogCapture log;
  EXPECT_FALSE(SecurePrefs::GetString("LoginData"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"LoginData\" does not open"));
  EXPECT_FALSE(log.Contains("public-id"));
  SecurePrefs::SetString("Other", "value");  // the store goes on working with its own key
  SecurePrefs::Reload();
  EXPECT_EQ(SecurePrefs::GetString("Other"), "value");
}

TEST_F(SecureStore, DamagedOrMovedValuesReadAsAbsent) {
  SecurePrefs::SetString("LoginData", "credential");
  SecurePrefs::SetString("Spare", "kept");
  auto j = nlohmann::json::parse(*files::ReadAllText(SecurePrefs::FilePath()));
  std::string sealed = j["LoginData"];
  // The sealed text itself is intact here, so refusing it shows that a value is bound to the name
  // it was stored under.
  j["SessionIdCookie"] = sealed;  // a value moved under another key
  // Choosing between two letters guarantees a real change whatever the byte was, and keeps the
  // JSON valid.
  sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == 'A' ? 'B' : 'A';
  j["LoginData"] = sealed;  // one changed byte
  j["Number"] = 5;
  ASSERT_TRUE(files::WriteAllText(SecurePrefs::FilePath(), j.dump()));
  SecurePrefs::Reload();
  EXPECT_FALSE(SecurePrefs::HasKey("LoginData"));
  EXPECT_FALSE(SecurePrefs::HasKey("SessionIdCookie"));
  EXPECT_FALSE(SecurePrefs::HasKey("Number"));
  // One unreadable entry must not take the others with it.
  EXPECT_EQ(SecurePrefs::GetString("Spare"), "kept");
}

}  // namespace
